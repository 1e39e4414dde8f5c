// Message maps as plain tables: each entry names a message (and for commands a notification
// code and an id), the shape of its handler and the handler itself.
#pragma once

#include "platform/Win.h"

class CCmdUI;
class CMenu;
class CWnd;

// The notification codes of command entries that are no window message: a command, and the
// request to update a command's menu item (CCmdUI::DoUpdate).
#define CN_COMMAND 0U
#define CN_UPDATE_COMMAND_UI 0xFFFFFFFFU

enum class AfxSig {
  end,
  VoidNoArgs,             // void ()
  VoidFlagsPoint,         // void (UINT flags, CPoint point)
  VoidIdLParam,           // void (UINT id, LPARAM)
  IconNoArgs,             // HICON ()
  VoidPopupIndexSysMenu,  // void (CMenu* popup, UINT index, BOOL sysMenu)
  VoidCmdUI,              // void (CCmdUI*)
};

// The handler of an entry, in the one member that its AfxSig names.
struct AFX_PMSG {
  void (CWnd::*VoidNoArgs)() = nullptr;
  void (CWnd::*VoidFlagsPoint)(UINT, CPoint) = nullptr;
  void (CWnd::*VoidIdLParam)(UINT, LPARAM) = nullptr;
  HICON (CWnd::*IconNoArgs)() = nullptr;
  void (CWnd::*VoidPopupIndexSysMenu)(CMenu*, UINT, BOOL) = nullptr;
  void (CWnd::*VoidCmdUI)(CCmdUI*) = nullptr;
};

struct AFX_MSGMAP_ENTRY {
  UINT message;
  UINT code;  // WM_COMMAND: the notification code (CN_COMMAND for menu commands, BN_CLICKED)
  UINT id;
  AfxSig sig;
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                       \
 public:                                            \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override; \
                                                    \
 protected:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                    \
  {                                                                          \
    0, 0, 0, AfxSig::end, {}                                                 \
  }                                                                          \
  }                                                                          \
  ;                                                                          \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                               \
  }

// A handler of the derived class, seen as a member of CWnd.
#define AFX_HANDLER(sig, type, member) \
  AfxSig::sig, { .sig = static_cast<type>(&ThisClass::member) }

#define ON_WM_PAINT() {WM_PAINT, 0, 0, AFX_HANDLER(VoidNoArgs, void(CWnd::*)(), OnPaint)},
#define ON_WM_QUERYDRAGICON() \
  {WM_QUERYDRAGICON, 0, 0, AFX_HANDLER(IconNoArgs, HICON(CWnd::*)(), OnQueryDragIcon)},
#define ON_WM_SYSCOMMAND() \
  {WM_SYSCOMMAND, 0, 0, AFX_HANDLER(VoidIdLParam, void(CWnd::*)(UINT, LPARAM), OnSysCommand)},
#define ON_WM_LBUTTONDOWN_HANDLER(member) \
  {WM_LBUTTONDOWN, 0, 0, AFX_HANDLER(VoidFlagsPoint, void(CWnd::*)(UINT, CPoint), member)},
#define ON_COMMAND(id, member) \
  {WM_COMMAND, 0, id, AFX_HANDLER(VoidNoArgs, void(CWnd::*)(), member)},
#define ON_CONTROL(code, id, member) \
  {WM_COMMAND, code, id, AFX_HANDLER(VoidNoArgs, void(CWnd::*)(), member)},
#define ON_BN_CLICKED(id, member) ON_CONTROL(BN_CLICKED, id, member)
#define ON_WM_INITMENUPOPUP() \
  {WM_INITMENUPOPUP, 0, 0,    \
   AFX_HANDLER(VoidPopupIndexSysMenu, void(CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)},
#define ON_UPDATE_COMMAND_UI(id, member) \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, id, AFX_HANDLER(VoidCmdUI, void(CWnd::*)(CCmdUI*), member)},

// The entry of map or of its bases that handles command id with notification code, or null.
const AFX_MSGMAP_ENTRY* AfxFindCommandEntry(const AFX_MSGMAP* map, UINT code, UINT id);
