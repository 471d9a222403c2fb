/*
 * Writes the HUD labels, switches the panels and sets the time scale for the run's buttons. Values
 * are pushed in by callers; nothing here polls for them. A pause is a time scale of 0, so
 * continuing, restarting and leaving for the menu each put it back to 1. A label or panel that is
 * not there is skipped, because write and show test the reference first.
 */
#include "hud/UIManager.h"

#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/AudioManager.h"
#include "hud/NumberText.h"
#include "ui/Label.h"

namespace kage {
namespace {

constexpr const char* kClickSound = "NormalSound";
constexpr const char* kBackSound = "ReturnSound";
constexpr float kPausedScale = 0;
constexpr float kRunningScale = 1;
constexpr const char* kMetreSuffix = "m";

void show(const ObjectRef& panel, bool shown) {
  if (Object* o = panel.get()) o->setActive(shown);
}

void write(const Ref<Label>& label, std::string text) {
  if (Label* l = label.get()) l->setText(std::move(text));
}

}  // namespace

void UIManager::describe(Fields<UIManager>& f) {
  f.state("audioManager", &UIManager::audioManager)
      .field("NameScene", &UIManager::NameScene)
      .field("MenuName", &UIManager::MenuName)
      .field("QuantidadeShurikenText", &UIManager::QuantidadeShurikenText)
      .field("QuantidadeDeCoins", &UIManager::QuantidadeDeCoins)
      .field("DistanciaPercorrida", &UIManager::DistanciaPercorrida)
      .field("TelaMenuDeath", &UIManager::TelaMenuDeath)
      .field("TelaMenuPause", &UIManager::TelaMenuPause)
      .field("FundoMenus", &UIManager::FundoMenus)
      .field("canvasInternet", &UIManager::canvasInternet)
      .operation("PauseGame", &UIManager::PauseGame)
      .operation("ContinueGame", &UIManager::ContinueGame)
      .operation("RestartButton", &UIManager::RestartButton)
      .operation("ReturnMainMenu", &UIManager::ReturnMainMenu)
      .operation("closeInternetPopup", &UIManager::closeInternetPopup);
}

void UIManager::onFirstFrame() { audioManager = AudioManager::onNamedObject(runtime()); }

// A button pressed in the very first frame comes in the input phase, before
// the first-frame lookup; it looks the registry up itself.
void UIManager::playSound(const std::string& name) {
  // Tested on each call, so a lookup that found nothing is tried again at the next sound. Without
  // a registry the press still does its work, only silently.
  if (!audioManager) audioManager = AudioManager::onNamedObject(runtime());
  if (AudioManager* a = audioManager.get()) a->Play(name);
}

void UIManager::playerShurikens(int QntShuriken) { write(QuantidadeShurikenText, std::to_string(QntShuriken)); }

void UIManager::QuantidadeCoins(int QntCoins) { write(QuantidadeDeCoins, std::to_string(QntCoins)); }

// Only a whole value loses its decimals: 12 reads "12m", while 12.5 reads "12.5m".
void UIManager::MetrosPercorridos(float metros) { write(DistanciaPercorrida, generalNumber(metros) + kMetreSuffix); }

void UIManager::TelaMenuDeathOn() {
  show(TelaMenuDeath, true);
  show(FundoMenus, true);
}

void UIManager::TelaMenuDeathOff() {
  show(TelaMenuDeath, false);
  show(FundoMenus, false);
}

void UIManager::PauseGame() {
  playSound(kClickSound);
  runtime().time().setScale(kPausedScale);
  // ResumeCountdown watches its pauseMenu object for this: when that is the same panel, showing it
  // during a count calls the count off.
  show(TelaMenuPause, true);
  show(FundoMenus, true);
}

// ResumeCountdown also ends here, with the pause menu already hidden by its Begin; the backdrop
// has stayed up through the count and goes now.
void UIManager::ContinueGame() {
  playSound(kClickSound);
  runtime().time().setScale(kRunningScale);
  show(TelaMenuPause, false);
  show(FundoMenus, false);
}

// The load happens at the end of the frame; the scale is put back now so
// that the next run does not start frozen.
void UIManager::RestartButton() {
  playSound(kClickSound);
  runtime().loadScene(NameScene);
  runtime().time().setScale(kRunningScale);
}

void UIManager::ReturnMainMenu() {
  playSound(kBackSound);
  runtime().loadScene(MenuName);
  // As in RestartButton, a scale left at 0 would carry over into the loaded scene.
  runtime().time().setScale(kRunningScale);
}

void UIManager::closeInternetPopup() { show(canvasInternet, false); }

KAGE_REGISTER(UIManager)

}  // namespace kage
