#include "hud/UIManager.h"

#include "core/Fields.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "hud/NumberText.h"

namespace kage {
namespace {

constexpr const char* kAudioManagerObject = "AudioManager";
constexpr const char* kClickSound = "NormalSound";
constexpr const char* kBackSound = "ReturnSound";
constexpr float kPausedScale = 0;
constexpr float kRunningScale = 1;
constexpr const char* kMetreSuffix = "m";
constexpr const char* kNoInstanceLine = "UiManager is null!";

void show(const ObjectRef& panel, bool shown) {
  if (Object* o = panel.get()) o->setActive(shown);
}

void write(const Ref<Label>& label, std::string text) {
  if (Label* l = label.get()) l->setText(std::move(text));
}

AudioManager* registryIn(const Runtime& runtime) {
  Object* o = runtime.find(kAudioManagerObject);
  return o ? o->get<AudioManager>() : nullptr;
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

UIManager::~UIManager() {
  if (instance_ == this) instance_ = nullptr;
}

UIManager* UIManager::Instance() {
  if (!instance_) Log::error(kNoInstanceLine);
  return instance_;
}

void UIManager::onCreate() { instance_ = this; }

// The scene's instance goes with its scene; a later scene must not reach a
// destroyed one.
void UIManager::onRemove() {
  if (instance_ == this) instance_ = nullptr;
}

void UIManager::onFirstFrame() { audioManager = registryIn(runtime()); }

// A button pressed in the very first frame comes in the input phase, before
// the first-frame lookup; it looks the registry up itself.
void UIManager::playSound(const std::string& name) {
  if (!audioManager) audioManager = registryIn(runtime());
  if (AudioManager* a = audioManager.get()) a->Play(name);
}

void UIManager::playerShurikens(int QntShuriken) { write(QuantidadeShurikenText, std::to_string(QntShuriken)); }

void UIManager::QuantidadeCoins(int QntCoins) { write(QuantidadeDeCoins, std::to_string(QntCoins)); }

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
  show(TelaMenuPause, true);
  show(FundoMenus, true);
}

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
  runtime().time().setScale(kRunningScale);
}

void UIManager::closeInternetPopup() { show(canvasInternet, false); }

KAGE_REGISTER(UIManager)

}  // namespace kage
