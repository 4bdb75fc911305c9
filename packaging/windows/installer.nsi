; The Windows installer of Amby Control, built by scripts/windows.sh with NSIS (makensis) as a
; 64-bit installer. It installs the VST3 bundle into Common Files\VST3, where hosts look for it,
; and the demo into Program Files with a Start-menu entry; shows the licence; registers its
; uninstaller in the list of installed programs (name, publisher, version, size); runs silently
; with /S. Installing over an older version replaces it: the files this version installs, and the
; bundle's, are removed first. Uninstalling removes exactly the files it installed, then the
; folders it made if they are empty.
;
; makensis -DVERSION=x.y.z -DPRODUCT=<folder of the built VST3 bundle and demo> -DFILES=<files.nsh>
;          -DOUTFILE=<installer.exe> installer.nsi
; FILES lists the bundle's files (scripts/windows.sh writes it): macros InstallBundle and
; RemoveBundle, so that the uninstaller removes what the installer put there and nothing else.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"
!include "${FILES}"

!define NAME "Amby Control"
!define PUBLISHER "Dorn Audio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\AmbyControl"
!define BUNDLE "$COMMONFILES64\VST3\Amby Control.vst3"
!define DEMO "Amby Control Demo.exe"
!define SHORTCUT "$SMPROGRAMS\Amby Control Demo.lnk"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${NAME} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GNU General Public License version 3"

!define MUI_ICON "${__FILEDIR__}/amby-control-demo.ico"
!define MUI_UNICON "${__FILEDIR__}/amby-control-demo.ico"
!insertmacro MUI_PAGE_LICENSE "${__FILEDIR__}/../../LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${NAME} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
  ; An installed version keeps its folder.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

!macro RemoveInstalled
  !insertmacro RemoveBundle
  Delete "$INSTDIR\${DEMO}"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "${SHORTCUT}"
!macroend

Section "Amby Control"
  ; What an older version installed under these names goes first.
  !insertmacro RemoveInstalled

  !insertmacro InstallBundle

  SetOutPath "$INSTDIR"
  File "${PRODUCT}/Demo/${DEMO}"
  File "/oname=LICENSE.txt" "${__FILEDIR__}/../../LICENSE"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${DEMO}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${DEMO},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size in KB: the demo's folder and the bundle.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "${BUNDLE}" "/S=0K" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  !insertmacro RemoveInstalled
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
