; The Windows installer, built by scripts/build-windows.sh with Debian's NSIS:
;   makensis -INPUTCHARSET UTF8 -DEXE=Quellmar.exe -DVERSION=1.0.0.1 -DOUT=setup.exe Quellmar.nsi
; It installs Quellmar.exe into Program Files for every user of the machine, with a Start-menu
; shortcut and an entry in the list of installed programs. The uninstaller removes the
; program, the shortcut and the entry, and never the players' scores: each player's
; ranking.txt lives in their own folder (%LOCALAPPDATA%\Quellmar), and one kept beside the
; program stays with the folder. "/S" installs and uninstalls silently.
Unicode true
SetCompressor /SOLID lzma
; No date or build machine in the installer.
SetDatablockOptimize on

!ifndef EXE | VERSION | OUT
  !error "needs -DEXE=Quellmar.exe -DVERSION=1.0.0.1 -DOUT=setup.exe"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quellmar"
!define PUBLISHER "Quellmar 開発チーム"

Name "Quellmar"
OutFile "${OUT}"
Icon "Quellmar.ico"
UninstallIcon "Quellmar.ico"
InstallDir "$PROGRAMFILES\Quellmar"
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Japanese.nlf"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductName" "Quellmar"
VIAddVersionKey /LANG=1041 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "(C) 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=1041 "FileDescription" "Quellmar セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=Quellmar.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Quellmar.lnk" "$INSTDIR\Quellmar.exe" "" "$INSTDIR\Quellmar.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quellmar"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\Quellmar.exe",0'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Quellmar.lnk"
  Delete "$INSTDIR\Quellmar.exe"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: a ranking.txt beside the program keeps its folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
