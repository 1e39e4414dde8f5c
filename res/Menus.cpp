// The menus: menu 129, the main dialog's menu bar. No item has a mnemonic or a shortcut.
#include "platform/Resources.h"
#include "res/resource.h"

namespace platform {
namespace {

// Holds the menu bar as a tree of constant items and hands it out by id. A popup carries 0 in
// place of a command id and its items in the nested list; a command carries its ID_ number from
// resource.h and an empty list. The separator has neither command nor text. The main dialog's
// template names this menu through IDR_MENU, so the two must keep the same id.
const MenuTemplate kMainMenu{IDR_MENU,
                             {
                                 {MF_POPUP,
                                  0,
                                  "ファイル",
                                  {
                                      {MF_STRING, ID_NEW_GAME, "新規", {}},
                                      {MF_STRING, ID_HIGH_SCORE, "ハイスコア...", {}},
                                      {MF_SEPARATOR, 0, "", {}},
                                      {MF_STRING, ID_EXIT, "QuellMarの終了", {}},
                                  }},
                                 {MF_POPUP,
                                  0,
                                  "レベル",
                                  {
                                      {MF_STRING, ID_LEVEL1, "レベル　１", {}},
                                      {MF_STRING, ID_LEVEL2, "レベル　２", {}},
                                      {MF_STRING, ID_LEVEL3, "レベル　３", {}},
                                  }},
                                 {MF_POPUP,
                                  0,
                                  "ヘルプ",
                                  {
                                      {MF_STRING, ID_HOW_TO_PLAY, "遊び方...", {}},
                                      {MF_STRING, ID_ABOUT, "Quellmarについて...", {}},
                                  }},
                             }};

}  // namespace

// The menu itself is private to this file, so this lookup is the way to it; another id gives null.
const MenuTemplate* FindMenuTemplate(int id) { return id == IDR_MENU ? &kMainMenu : nullptr; }

}  // namespace platform
