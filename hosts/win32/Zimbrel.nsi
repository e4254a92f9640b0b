; The launcher's Windows installer: per user, without administrator rights,
; into the user's own programs folder, with a Start-menu shortcut and an
; uninstaller. /S installs and uninstalls silently.
;
;   makensis -DZIMBREL_EXE=zimbrel.exe -DZIMBREL_VERSION=1.0.1 -DZIMBREL_OUT=setup.exe Zimbrel.nsi
Unicode true
; Debian's 64-bit-only Wine runs no 32-bit stub; Windows 10 and 11 are 64-bit.
Target amd64-unicode
SetCompressor /SOLID lzma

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
ManifestDPIAware true
InstallDir "$LOCALAPPDATA\Programs\Zimbrel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${__FILEDIR__}\..\..\res\zimbrel.ico"
UninstallIcon "${__FILEDIR__}\..\..\res\zimbrel.ico"

!include "MUI2.nsh"
!define MUI_ICON "${__FILEDIR__}\..\..\res\zimbrel.ico"
!define MUI_UNICON "${__FILEDIR__}\..\..\res\zimbrel.ico"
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
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "© Tolvo"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${NAME} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${ZIMBREL_VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${ZIMBREL_VERSION}"

Section "Install"
  SetShellVarContext current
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
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$INSTDIR\zimbrel.exe"
  Delete "$INSTDIR\uninstall.exe"
  ; Only an empty folder goes: files the user put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "${EMULATION_KEY}" "zimbrel.exe"
SectionEnd
