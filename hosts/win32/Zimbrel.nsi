; The launcher's Windows installer: per user, without administrator rights,
; into the user's own programs folder, with a Start-menu shortcut and an
; uninstaller. /S installs and uninstalls silently.
;
;   makensis -DZIMBREL_EXE=zimbrel.exe -DZIMBREL_VERSION=1.0.1 -DZIMBREL_OUT=setup.exe Zimbrel.nsi
Unicode true
; Debian's 64-bit-only Wine runs no 32-bit stub; Windows 10 and 11 are 64-bit.
Target amd64-unicode
SetCompressor /SOLID lzma
; Sharp pages at any display scale; made for Windows 10 and 11.
ManifestDPIAware true
ManifestSupportedOS Win10

!ifndef ZIMBREL_EXE | ZIMBREL_VERSION | ZIMBREL_OUT
  !error "ZIMBREL_EXE, ZIMBREL_VERSION and ZIMBREL_OUT must be defined"
!endif

!define NAME "Tolvo星澜"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\com.tolvo.Zimbrel"
; Written by the program's web view at each start (the control's document mode).
!define EMULATION_KEY "Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION"

Name "${NAME}"
OutFile "${ZIMBREL_OUT}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Zimbrel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
!define RES "${__FILEDIR__}\..\..\res\windows"
Icon "${RES}\zimbrel.ico"
UninstallIcon "${RES}\zimbrel.ico"
; The program's name at the foot of every page, not the packaging tool's.
BrandingText "${NAME} ${ZIMBREL_VERSION}"

!include "MUI2.nsh"
!define MUI_ICON "${RES}\zimbrel.ico"
!define MUI_UNICON "${RES}\zimbrel.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${RES}\installer.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${RES}\installer.bmp"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zimbrel.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${ZIMBREL_VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "Tolvo"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "版权所有 © 2026-2027 Tolvo"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${NAME} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${ZIMBREL_VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${ZIMBREL_VERSION}"

; Every copy of the program run from $INSTDIR is asked to quit as its tray
; menu's "退出" asks it (WM_CLOSE to its window, which ends it without a
; question), and waited for; $StillRunning is 1 when one did not end within
; ten seconds. Copies run from elsewhere are left alone.
Var StillRunning
!macro CLOSE_RUNNING_COPIES un
Function ${un}CloseRunningCopies
  StrCpy $StillRunning 0
  StrCpy $R9 0
  round:
    StrCpy $R0 0
  next_window:
    FindWindow $R0 "ZimbrelSurface" "" 0 $R0
    StrCmp $R0 0 done
    System::Call 'user32::GetWindowThreadProcessId(p R0, *i .R1)'
    ; PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE
    System::Call 'kernel32::OpenProcess(i 0x101000, i 0, i R1) p .R2'
    StrCmp $R2 0 next_window
    System::Call 'kernel32::QueryFullProcessImageNameW(p R2, i 0, w .R3, *i ${NSIS_MAX_STRLEN})'
    StrCmp $R3 "$INSTDIR\zimbrel.exe" ours
    System::Call 'kernel32::CloseHandle(p R2)'
    Goto next_window
  ours:
    IntCmp $R9 20 stuck
    IntOp $R9 $R9 + 1
    StrCmp $R9 1 0 +2
      DetailPrint "正在退出运行中的 ${NAME}……"
    ; Posted: a copy that hangs cannot hang the installer too.
    System::Call 'user32::PostMessageW(p R0, i ${WM_CLOSE}, p 0, p 0)'
    System::Call 'kernel32::WaitForSingleObject(p R2, i 500)'
    System::Call 'kernel32::CloseHandle(p R2)'
    Goto round
  stuck:
    System::Call 'kernel32::CloseHandle(p R2)'
    StrCpy $StillRunning 1
  done:
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING_COPIES ""
!insertmacro CLOSE_RUNNING_COPIES "un."

Section "Install" SecInstall
  SetShellVarContext current
  ; Nothing is written while a copy runs from here.
  Call CloseRunningCopies
  StrCmp $StillRunning 1 0 +4
    MessageBox MB_ICONSTOP "${NAME} 正在运行，没有按要求退出。请在通知区域图标的菜单中选择“退出”，然后再运行安装程序。$\n$\n安装没有做任何更改。" /SD IDOK
    SetErrorLevel 2
    Abort "${NAME} 仍在运行，安装没有做任何更改。"
  IfFileExists "$INSTDIR\zimbrel.exe" 0 writable
    ClearErrors
    FileOpen $0 "$INSTDIR\zimbrel.exe" a
    IfErrors 0 +4
      MessageBox MB_ICONSTOP "无法写入 $INSTDIR\zimbrel.exe：它仍被占用。请退出 ${NAME} 后再运行安装程序。$\n$\n安装没有做任何更改。" /SD IDOK
      SetErrorLevel 2
      Abort "$INSTDIR\zimbrel.exe 仍被占用，安装没有做任何更改。"
    FileClose $0
  writable:
  SetOutPath "$INSTDIR"
  File "/oname=zimbrel.exe" "${ZIMBREL_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\zimbrel.exe"
  ; Listed among the user's installed programs, removable from there.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${ZIMBREL_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tolvo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zimbrel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  SectionGetSize ${SecInstall} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The program goes first: while it runs, nothing is removed.
  Call un.CloseRunningCopies
  StrCmp $StillRunning 1 refused
  ClearErrors
  Delete "$INSTDIR\zimbrel.exe"
  IfErrors 0 removed
  refused:
    MessageBox MB_ICONSTOP "${NAME} 正在运行，没有按要求退出。请在通知区域图标的菜单中选择“退出”，然后再运行卸载程序。$\n$\n卸载没有做任何更改。" /SD IDOK
    SetErrorLevel 2
    Abort "${NAME} 仍在运行，卸载没有做任何更改。"
  removed:
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$INSTDIR\uninstall.exe"
  ; Only an empty folder goes: files the user put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "${EMULATION_KEY}" "zimbrel.exe"
SectionEnd
