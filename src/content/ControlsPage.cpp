/*
 * Lays out the controls page from code and wires it to a ControlsMenu component. Each drive action
 * gets a row with a key cell and a pad cell, whose clicks go to the menu with that action. The
 * menu receives handles to the texts and panels it changes later, so these must be set before it
 * is returned.
 */
#include "content/ControlsPage.h"

#include <string>

#include "content/MenuPalette.h"
#include "content/UiFactory.h"
#include "frontend/ControlsMenu.h"
#include "game/ButtonNames.h"

namespace ControlsPage {

namespace {

using namespace MenuPalette;
using namespace UiFactory;

constexpr Color kCell{0.2f, 0.24f, 0.34f, 1.0f};
// Row n sits at 300 - 62 * n, so the 54 high cells leave gaps of 8. Ten rows fit: the tenth, at
// -258, ends at -285, above the message line's top at -330; an eleventh would overlap it.
constexpr float kFirstRow = 300, kRowStep = 62;

// A cell showing a key or button; its label is the text the menu keeps up to date.
Handle<Text> Cell(Widget& box, const std::string& name, float x, float y, std::function<void()> onClick) {
  Button& b = MakeButton(box, name, "", x, y, 330, 54, std::move(onClick));
  b.color = kCell;
  return MakeText(b, name + "Label", "", 0, 0, 330, 54, 30);
}

}  // namespace

ControlsMenu& Build() {
  Canvas& canvas = MakeCanvas("ControlsCanvas", 25);
  ControlsMenu& menu = canvas.GetGameObject().AddComponent<ControlsMenu>();
  // The click handlers outlive this function, so they copy this handle and do nothing once the
  // menu is gone.
  const Handle<ControlsMenu> h(menu);
  Panel& page = MakePanel(canvas, "ControlsPage", 0, 0, 1920, 1080, {0.0f, 0.0f, 0.0f, 0.7f});
  Panel& box = MakePanel(page, "ControlsBox", 0, 0, 1300, 1010, kDialogBox);
  MakeText(box, "ControlsTitle", "CONTROLS", 0, 445, 1000, 76, 56, kYellow);
  MakeText(box, "ControlsActionHeader", "ACTION", -380, 370, 440, 50, 30, kSlate);
  MakeText(box, "ControlsKeyHeader", "KEY", 40, 370, 330, 50, 30, kSlate);
  MakeText(box, "ControlsPadHeader", "PAD", 400, 370, 330, 50, 30, kSlate);
  float y = kFirstRow;
  for (const DriveAction a : ControlBindings::Actions()) {
    // The action's enum value, not its row, picks the slot in KeyTexts and PadTexts.
    const auto i = static_cast<size_t>(a);
    const std::string id = ControlBindings::Id(a);
    Text& label = MakeText(box, "ControlsLabel_" + id, ControlBindings::Label(a), -380, y, 440, 54, 34);
    label.align = TextAlign::Left;
    menu.KeyTexts[i] = Cell(box, KeyCellPrefix + id, 40, y, [h, a] {
      if (ControlsMenu* m = h.Get()) m->ChooseKey(a);
    });
    menu.PadTexts[i] = Cell(box, PadCellPrefix + id, 400, y, [h, a] {
      if (ControlsMenu* m = h.Get()) m->ChoosePad(a);
    });
    y -= kRowStep;
  }
  menu.Message = MakeText(box, "ControlsMessage", "", 0, -355, 1200, 50, 32, kYellow);
  Button& defaults = MakeButton(box, DefaultsButton, "DEFAULTS", -220, -440, 360, 76, [h] {
    if (ControlsMenu* m = h.Get()) m->RestoreDefaults();
  });
  defaults.color = kSlate;
  Button& back = MakeButton(box, ButtonNames::Back, "BACK", 220, -440, 380, 84, [h] {
    if (ControlsMenu* m = h.Get()) m->Close();
  });
  back.color = kGreen;

  // While it waits, the page is covered: no click or menu key reaches a cell.
  Panel& wait = MakePanel(page, "ControlsWaitPanel", 0, 0, 1920, 1080, {0.0f, 0.0f, 0.0f, 0.55f});
  Panel& waitBox = MakePanel(wait, "ControlsWaitBox", 0, 0, 1200, 240, kDialogBox);
  menu.WaitText = MakeText(waitBox, "ControlsWaitText", "", 0, 40, 1160, 60, 38, kYellow);
  // The 5 seconds are fixed text here, not read from the menu.
  MakeText(waitBox, "ControlsWaitHint", "Esc cancels; after 5 seconds nothing changes", 0, -50, 1160, 50, 30);
  wait.GetGameObject().SetActive(false);
  menu.WaitPanel = wait.GetGameObject();
  menu.Page = page.GetGameObject();
  // Only the page is switched off; the menu component sits on the canvas object, which stays
  // active.
  page.GetGameObject().SetActive(false);
  return menu;
}

}  // namespace ControlsPage
