/*
 * Fills the record and balance labels once from the saved values, then on each fixed step works
 * out the badge, the rewarded-video button and the balance's visibility afresh from the shop
 * controller, the saved reward time and the scene's tags. The game, options and shop operations
 * play a click and load a scene; the game goes through a timed routine first. Widget references
 * are checked before use, so a missing one loses just its own effect.
 */
#include "menus/MainMenu.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "animation/Animator.h"
#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/AudioManager.h"
#include "game/PlayGamesScript.h"
#include "game/SavedKeys.h"
#include "game/Tags.h"
#include "services/SaveStore.h"
#include "shop/ShopController.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace kage {
namespace {

constexpr const char* kClickSound = "NormalSound";
constexpr const char* kEndTrigger = "end";
constexpr const char* kRecordSuffix = " m";
// About 0.59, so the images of a disabled button look faded, not hidden.
constexpr float kVideoOffAlpha = 150.0f / 255.0f;

}  // namespace

void MainMenu::describe(Fields<MainMenu>& f) {
  f.field("NameLevel", &MainMenu::NameLevel)
      .field("NameTutorial", &MainMenu::NameTutorial)
      .field("stringNameLoja", &MainMenu::stringNameLoja)
      .field("stringNameOpcoes", &MainMenu::stringNameOpcoes)
      .field("TextRecorde", &MainMenu::TextRecorde)
      .field("TextMoedas", &MainMenu::TextMoedas)
      .field("GOTextMoedas", &MainMenu::GOTextMoedas)
      .field("BotaoPropaganda", &MainMenu::BotaoPropaganda)
      .field("ImagensBotao", &MainMenu::ImagensBotao)
      .field("transitionAnim", &MainMenu::transitionAnim)
      .field("PlayButton", &MainMenu::PlayButton)
      .field("canvasInternet", &MainMenu::canvasInternet)
      .field("NumeroNotificacao", &MainMenu::NumeroNotificacao)
      .field("NotificacaoSkins", &MainMenu::NotificacaoSkins)
      .state("recorde", &MainMenu::recorde)
      .state("Moedas", &MainMenu::Moedas)
      .state("PropagandaAssistida", [](const MainMenu& m) { return Json(m.PropagandaAssistida.roundTrip()); })
      .state("audioManager", &MainMenu::audioManager)
      .state("shop", &MainMenu::shop)
      .operation("StartGame", &MainMenu::StartGame)
      .operation("Opcoes", &MainMenu::Opcoes)
      .operation("Loja", &MainMenu::Loja)
      .operation("ShowleaderBoardUI", &MainMenu::ShowleaderBoardUI)
      .operation("closeInternetPopup", &MainMenu::closeInternetPopup)
      .operation("BotaoPropagandaOn", &MainMenu::BotaoPropagandaOn)
      .operation("BotaoPropagandaOff", &MainMenu::BotaoPropagandaOff);
}

void MainMenu::onFirstFrame() {
  recorde = SaveStore::loadInt(kRecordKey, 0);
  Moedas = SaveStore::loadInt(kCoinsKey, 0);
  // A record of 1250 shows as "1250 m"; with nothing saved it is "0 m".
  if (Label* l = TextRecorde.get()) l->setText(std::to_string(recorde) + kRecordSuffix);
  if (Label* l = TextMoedas.get()) l->setText(std::to_string(Moedas));
  audioManager = AudioManager::named(runtime());
  // This lookup is not repeated. If the object is missing, shop stays empty and updateBadge counts
  // zero.
  if (Object* o = runtime().find(ShopController::kObjectName)) shop = o->get<ShopController>();
}

void MainMenu::onFixedStep() {
  updateBadge();
  updateVideoButton();
  // The balance is hidden as long as an object with the tally tag is found, and comes back on the
  // first step that finds none.
  if (Object* o = GOTextMoedas.get()) o->setActive(runtime().findWithTag(kCoinTallyTag) == nullptr);
}

void MainMenu::updateBadge() {
  const ShopController* s = shop.get();
  const int count = s ? s->QuantidadeNotificacoes : 0;
  Object* badge = NotificacaoSkins.get();
  // This returns before the label is touched, so the old number stays in it until the count is 1
  // or more again.
  if (count < 1) {
    if (badge) badge->setActive(false);
    return;
  }
  if (badge) badge->setActive(true);
  if (Label* l = NumeroNotificacao.get()) l->setText(std::to_string(count));
}

// The saved time of the last menu reward decides, every step: the button
// comes on by itself once the interval has passed, even across restarts.
void MainMenu::updateVideoButton() {
  // One reading of the clock serves the whole step, as the time to compare with and as the
  // fallback for the load.
  const DateTime now = Clock::now();
  // Without a saved time the load below would fall back to now on each step, the elapsed time
  // would stay 0 and the button would never come on.
  if (!SaveStore::exists(kVideoTimeKey)) {
    // A fresh installation: the video is available from the next step on.
    SaveStore::saveDateTime(kVideoTimeKey, now + TimeSpan::fromMinutes(-kVideoIntervalMinutes));
    return;
  }
  PropagandaAssistida = SaveStore::loadDateTime(kVideoTimeKey, now);
  const TimeSpan elapsed = now - PropagandaAssistida;
  // A reward 4 minutes ago keeps the button off, and at exactly 5 minutes it comes on. A saved
  // time later than now gives a negative elapsed time, which also means off.
  if (elapsed.totalMinutes() >= kVideoIntervalMinutes)
    BotaoPropagandaOn();
  else
    BotaoPropagandaOff();
}

void MainMenu::setVideoButton(bool on) {
  if (Button* b = BotaoPropaganda.get()) b->setInteractable(on);
  const Color colour{1, 1, 1, on ? 1.0f : kVideoOffAlpha};
  // The shorter of the list and kVideoButtonImages sets the limit: two entries colour two images,
  // five colour the first three.
  const std::size_t n = std::min<std::size_t>(ImagensBotao.size(), kVideoButtonImages);
  for (std::size_t i = 0; i < n; ++i)
    if (Image* image = ImagensBotao[i].get()) image->setColor(colour);
}

// Called as an operation, this lasts only until updateVideoButton next compares the times and sets
// the button again.
void MainMenu::BotaoPropagandaOn() { setVideoButton(true); }

void MainMenu::BotaoPropagandaOff() { setVideoButton(false); }

void MainMenu::play(const char* sound) {
  // An empty reference is looked up again at each sound, so a registry that was not there on the
  // first frame is still picked up.
  if (!audioManager) audioManager = AudioManager::named(runtime());
  if (AudioManager* registry = audioManager.get()) registry->Play(sound);
}

void MainMenu::StartGame() {
  play(kClickSound);
  // Disabled before the routine starts, so that a second press during the transition does not
  // start another one.
  if (Button* b = PlayButton.get()) b->setInteractable(false);
  startRoutine(Transition());
}

Routine MainMenu::Transition() {
  if (Animator* a = transitionAnim.get()) a->setTrigger(kEndTrigger);
  // The scene stays loaded during this wait, which gives the end animition its 1.5 seconds on
  // screen.
  co_await wait(kPlayTransitionSeconds);
  if (Button* b = PlayButton.get()) b->setInteractable(true);
  // Read after the wait, just before it is needed. A missing flag counts as false and leads to the
  // tutorial.
  const bool tutorialDone = SaveStore::loadBool(kTutorialFinishedKey, false);
  runtime().loadScene(tutorialDone ? NameLevel : NameTutorial);
}

void MainMenu::Opcoes() {
  play(kClickSound);
  runtime().loadScene(stringNameOpcoes);
}

void MainMenu::Loja() {
  play(kClickSound);
  runtime().loadScene(stringNameLoja);
}

void MainMenu::ShowleaderBoardUI() { PlayGamesScript::ShowLeaderBoardUI(); }

void MainMenu::closeInternetPopup() {
  if (Object* o = canvasInternet.get()) o->setActive(false);
}

KAGE_REGISTER(MainMenu)

}  // namespace kage
