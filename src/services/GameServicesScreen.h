// The game-services screen: the local leaderboards or achievements, drawn
// over the running scene.
//
// GameServices::showLeaderboardUI() and showAchievementsUI() open it; there
// is one at a time. It is an object of the running scene, made last so that
// it draws over everything the scene had:
//
//   GameServicesScreen    Widget (the whole canvas), Panel (a dark veil
//   |                     that takes every press, so nothing under the
//   |                     screen can be pressed through it), and this
//   |                     component, which draws the card and its table
//   +- Close              Widget + Button bound to Close(): the close box
//      +- Caption         Label "X"
//
// The close box, Escape, or a script's {"click": "GameServicesScreen/Close"}
// close it. It goes with its scene on a scene load.
//
// While it is shown the game under it goes on as it was: the time scale is
// left alone (the main menu, where the leaderboard opens, has nothing that
// runs on game time worth stopping, and a game paused by its own pause menu
// stays paused). Only presses are kept from it, by the veil.
//
// Leaderboards list each leaderboard's best score, the date it was set, how
// many scores were sent and when the latest was; achievements list progress
// (with a bar), steps and the date of the latest change. The rows are read
// from the client when the screen opens and again whenever the client's
// records or sign-in change.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "services/GameServices.h"
#include "render/Render.h"
#include "render/Text.h"

namespace kage {

class Runtime;

class GameServicesScreen : public Component, public UiDrawable {
  KAGE_COMPONENT(GameServicesScreen)
 public:
  static constexpr const char* kObjectName = "GameServicesScreen";
  static constexpr const char* kCloseName = "Close";

  // One line of the table, as shown.
  struct Row {
    std::string name;
    std::string value;     // best score, or progress
    std::string when;      // date of the best, or of the latest change
    std::string count;     // scores sent, or steps
    std::string lastWhen;  // date of the latest score ("" for achievements)
    float fill = -1;       // progress bar from 0 to 1; below 0: no bar
    bool highlight = false;
  };

  static void describe(Fields<GameServicesScreen>& f);
  ~GameServicesScreen() override;

  // Makes the screen in the running scene, over everything in it.
  static GameServicesScreen& open(Runtime& runtime, GameServices& client, GameServicesPage page);

  GameServicesPage page() const { return page_; }
  void showPage(GameServicesPage page);
  // Reads the client's records and sign-in again.
  void refresh();
  // Hides the screen at once and removes it at the end of the frame.
  void Close();
  bool closing() const { return closing_; }

  const std::string& title() const { return title_; }
  const std::string& playerLine() const { return player_; }
  const std::vector<Row>& rows() const { return rows_; }
  // Rows that did not fit on the card.
  std::size_t hiddenRows() const { return hidden_; }

  void onFrame() override;
  void drawUi(Renderer& r) override;

 private:
  friend class GameServices;
  // The client is going away: the screen goes with it.
  void detach();
  TextTexture& text(std::size_t& next);

  GameServices* client_ = nullptr;
  GameServicesPage page_ = GameServicesPage::Leaderboards;
  bool closing_ = false;
  std::string title_;
  std::string player_;
  std::string empty_;
  std::vector<Row> rows_;
  std::size_t hidden_ = 0;
  std::vector<std::unique_ptr<TextTexture>> texts_;
};

}  // namespace kage
