; Vorlendaze's Windows setup program (makensis 3.08). packaging/windows/CMakeLists.txt runs
;   makensis -DVERSION=1.2.3 -DSCR=... -DBMP=... -DREADME=... -DLICENSE=... -DPICTURE_CHECK=...
;     -DOUTFILE=... vorlendaze.nsi
; (PICTURE_CHECK: the build's picture_check.exe, which reads a picture as the saver does.)
;
; Installs for the machine: Vorlendaze.scr and Screensaver.bmp in the system folder, the only
; place Windows' Screen Saver Settings list savers from (the saver reads its picture beside
; itself), and the uninstaller, README and licence in Program Files\Vorlendaze. Chooses the saver
; for the user who installs. Screensaver.bmp is how a Windows user picks a picture, so the
; setup program only ever replaces or removes the one it put there itself: it keeps the size and
; CRC-32 of that file in its registry key, and leaves any other Screensaver.bmp alone.
;
; The program is 64-bit: $SYSDIR is then the real System32 (no file-system redirection to turn
; off, as a 32-bit installer would need) and the registry is seen through its 64-bit view.
;
; Command line: /S silent; /PICTURE=<file.bmp> a picture of one's own, copied into place;
; /NOSELECT installs without making Vorlendaze the screen saver; /DOWNGRADE lets a silent
; install replace a newer version; /D=<folder> instead of Program Files\Vorlendaze (a folder
; of its own: new, empty, or the last install's). Exit status 0, or 2 when it failed or refused.
;
; The screen saver the user had before Vorlendaze was chosen (SCRNSAVE.EXE and
; ScreenSaveActive, each perhaps absent) is kept in HKCU\Software\Vorlendaze and put back by
; the uninstaller while Vorlendaze is still the one chosen.

Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
AllowSkipFiles off  ; a file that cannot be written fails the install (silent too), never skipped

!ifndef VERSION | SCR | BMP | README | LICENSE | PICTURE_CHECK | OUTFILE
  !error "define VERSION, SCR, BMP, README, LICENSE, PICTURE_CHECK and OUTFILE (packaging/windows/CMakeLists.txt)"
!endif

!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include TextFunc.nsh
!include nsDialogs.nsh
!include MUI2.nsh

!define PRODUCT Vorlendaze
!define PUBLISHER "the Vorlendaze authors"
!define OUR_KEY "Software\Vorlendaze"
!define USER_KEY "Software\Vorlendaze"  ; in HKCU: the user's choice before Vorlendaze
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlendaze"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATE_AND_BROADCAST 3  ; SPIF_UPDATEINIFILE | SPIF_SENDCHANGE
!define SPIF_SENDCHANGE 2

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${OUR_KEY}" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${PRODUCT}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "${PRODUCT} ${VERSION} setup"
VIAddVersionKey CompanyName "${PUBLISHER}"
VIAddVersionKey LegalCopyright "MIT licence, ${PUBLISHER}"

Var ChooseIt      ; 1: make Vorlendaze the installing user's screen saver
Var OwnPicture    ; a BMP of the user's to copy into place as Screensaver.bmp, or empty
Var PictureState  ; the Screensaver.bmp in the system folder: none, ours, changed or foreign
Var ChooseBox
Var PicturePath
Var FoldersMade   ; the outermost folder of $INSTDIR that the install makes, or empty

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open Screen Saver &Settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
Page custom OptionsPage OptionsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

; ---------------------------------------------------------------------------------------------
; The record of a file: "<size>:<CRC-32>", or empty when it cannot be read. Push the path, call,
; pop the record. Read through the System plugin 64 KiB at a time (ntdll's RtlComputeCrc32
; carries the CRC from one block to the next), as NSIS has no file hash of its own.
!macro PICTURE_RECORD un
Function ${un}PictureRecord
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  StrCpy $6 ""
  System::Call 'kernel32::CreateFileW(w r0, i 0x80000000, i 1, p 0, i 3, i 0, p 0) p .r1'
  ${If} $1 P<> -1
    System::Alloc 65536
    Pop $2
    StrCpy $3 0
    StrCpy $4 0
    ${Do}
      System::Call 'kernel32::ReadFile(p r1, p r2, i 65536, *i .r5, p 0) i .r0'
      ${If} $0 = 0
        StrCpy $4 -1
        ${Break}
      ${EndIf}
      ${IfThen} $5 = 0 ${|} ${Break} ${|}
      System::Call 'ntdll::RtlComputeCrc32(i r3, p r2, i r5) i .r3'
      IntOp $4 $4 + $5
    ${Loop}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
    ${If} $4 >= 0
      IntFmt $3 "%08X" $3
      StrCpy $6 "$4:$3"
    ${EndIf}
  ${EndIf}
  StrCpy $0 $6
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro PICTURE_RECORD ""
!insertmacro PICTURE_RECORD "un."

; Whether $SYSDIR\Screensaver.bmp is the one the setup program put there: "ours" when it is,
; as recorded; "none" when there is none. Pushes the answer.
!macro PICTURE_STATE un
Function ${un}PictureState
  Push $0
  Push $1
  ${If} ${FileExists} "$SYSDIR\Screensaver.bmp"
    ReadRegStr $1 HKLM "${OUR_KEY}" "Picture"
    ${If} $1 == ""
      StrCpy $0 foreign  ; there before us, or left unclaimed by an earlier install
    ${Else}
      Push "$SYSDIR\Screensaver.bmp"
      Call ${un}PictureRecord
      Pop $0
      ${If} $0 == $1
        StrCpy $0 ours
      ${Else}
        StrCpy $0 changed  ; the user has put a picture of their own in its place
      ${EndIf}
    ${EndIf}
  ${Else}
    StrCpy $0 none
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro PICTURE_STATE ""
!insertmacro PICTURE_STATE "un."

!macro REQUIRE_ADMINISTRATOR
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_OK|MB_ICONSTOP "Setting up ${PRODUCT} for this computer needs an administrator." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
!macroend

; Empty when $0 names a BMP file the saver can show; else why not, in $0. The saver's own reader
; decides (picture_check.exe, unpacked for the check only), so that a picture it would refuse is
; never put in place.
Function CheckPicture
  Push $1
  Push $2
  ${If} ${FileExists} "$0\*.*"
    StrCpy $0 "$0 is a folder, not a picture."
  ${ElseIfNot} ${FileExists} $0
    StrCpy $0 "There is no file $0."
  ${Else}
    InitPluginsDir
    SetOutPath $PLUGINSDIR
    File "/oname=$PLUGINSDIR\picture_check.exe" "${PICTURE_CHECK}"
    nsExec::ExecToStack '"$PLUGINSDIR\picture_check.exe" "$0"'
    Pop $1  ; its status, or "error" when it could not run
    Pop $2  ; what it printed
    Delete "$PLUGINSDIR\picture_check.exe"
    ${TrimNewLines} $2 $2
    ${If} $1 == 0
      StrCpy $0 ""
    ${ElseIf} $1 == 1
      StrCpy $0 "$0 cannot be shown: $2."
    ${Else}
      StrCpy $0 "$0 could not be checked ($1)."
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
FunctionEnd

Function .onInit
  SetRegView 64
  !insertmacro REQUIRE_ADMINISTRATOR
  StrCpy $ChooseIt 1
  Call PictureState
  Pop $PictureState
  ; Quotes dropped, /PICTURE= is found however the path with spaces was quoted: the whole
  ; option ("/PICTURE=C:\My Pictures\a.bmp", as most programs pass an argument) or its value.
  ${GetParameters} $0
  ${WordReplace} $0 '"' "" "+" $0
  ClearErrors
  ${GetOptions} $0 "/NOSELECT" $1
  ${IfNot} ${Errors}
    StrCpy $ChooseIt 0
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/PICTURE=" $OwnPicture
  ${If} ${Errors}
    StrCpy $OwnPicture ""
  ${ElseIf} $OwnPicture != ""
    GetFullPathName $OwnPicture $OwnPicture
    StrCpy $0 $OwnPicture
    Call CheckPicture
    ${If} $0 != ""
      MessageBox MB_OK|MB_ICONSTOP "$0" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    ; The sample already in place, named as the picture: still the sample, replaced and
    ; removed as one.
    ${If} $OwnPicture == "$SYSDIR\Screensaver.bmp"
    ${AndIf} $PictureState == ours
      StrCpy $OwnPicture ""
    ${EndIf}
  ${EndIf}
  Call CheckDowngrade
  Call CheckInstallFolder
FunctionEnd

; A newer version installed: the GUI asks; a silent install refuses unless given /DOWNGRADE.
Function CheckDowngrade
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $1 != ""
    ${VersionCompare} "${VERSION}" $1 $2
    ${If} $2 = 2
      ${GetParameters} $0
      ClearErrors
      ${GetOptions} $0 "/DOWNGRADE" $3
      ${If} ${Errors}
        ${If} ${Silent}
          SetErrorLevel 2
          Quit
        ${EndIf}
        MessageBox MB_YESNO|MB_ICONEXCLAMATION "${PRODUCT} $1 is installed, newer than this \
          version, ${VERSION}. Replace it with the older ${VERSION}?" IDYES +3
        SetErrorLevel 2
        Quit
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

; Setup installs into a folder of its own: the last install's, an empty one or a new one. A
; folder with other files in it is refused, so that neither the install nor the uninstall
; touches a file of the user's. The folders it makes for $INSTDIR go again on uninstall.
Function CheckInstallFolder
  ReadRegStr $1 HKLM "${OUR_KEY}" "InstallDir"
  ${If} $1 != $INSTDIR
    ${DirState} $INSTDIR $2
    ${If} $2 = 1
      MessageBox MB_OK|MB_ICONSTOP "$INSTDIR is not empty: ${PRODUCT} goes into a folder of its \
        own. Choose a new or empty folder." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
  StrCpy $FoldersMade ""
  StrCpy $1 $INSTDIR
  ${DoWhile} $1 != ""
    ${IfThen} ${FileExists} "$1\*.*" ${|} ${Break} ${|}
    StrCpy $FoldersMade $1
    ${GetParent} $1 $1
  ${Loop}
FunctionEnd

Function OptionsPage
  !insertmacro MUI_HEADER_TEXT "Screen saver and picture" \
    "Vorlendaze shows the picture Screensaver.bmp from the system folder."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 12u "&Make Vorlendaze my screen saver"
  Pop $ChooseBox
  ${NSD_SetState} $ChooseBox $ChooseIt

  ${Select} $PictureState
  ${Case} none
    StrCpy $1 "Setup puts Vorlendaze's sample picture there."
  ${Case} ours
    StrCpy $1 "Setup puts this version's sample picture in place of the sample it installed \
      before."
  ${Case} changed
    StrCpy $1 "The Screensaver.bmp there is no longer the sample Setup installed: it is your \
      picture, and Setup keeps it (also when Vorlendaze is removed)."
  ${CaseElse}
    StrCpy $1 "A Screensaver.bmp is already there, put there by you or another program. Setup \
      keeps it, and leaves it when Vorlendaze is removed; Vorlendaze shows that picture."
  ${EndSelect}
  ${NSD_CreateLabel} 0 22u 100% 30u "$1"
  Pop $0

  ${NSD_CreateLabel} 0 60u 100% 20u "To show a picture of your own, choose a BMP file: Setup \
    copies it there as Screensaver.bmp, and leaves it when Vorlendaze is removed."
  Pop $0
  ${NSD_CreateText} 0 84u 236u 13u $OwnPicture
  Pop $PicturePath
  ${NSD_CreateBrowseButton} 242u 83u 58u 15u "&Browse..."
  Pop $0
  ${NSD_OnClick} $0 OnBrowsePicture
  nsDialogs::Show
FunctionEnd

Function OnBrowsePicture
  Pop $0
  ${NSD_GetText} $PicturePath $0
  nsDialogs::SelectFileDialog open $0 "BMP pictures (*.bmp)|*.bmp|All files|*.*"
  Pop $0
  ${If} $0 != ""
    ${NSD_SetText} $PicturePath $0
  ${EndIf}
FunctionEnd

Function OptionsPageLeave
  ${NSD_GetState} $ChooseBox $ChooseIt
  ${NSD_GetText} $PicturePath $OwnPicture
  ${If} $OwnPicture != ""
    GetFullPathName $OwnPicture $OwnPicture
    StrCpy $0 $OwnPicture
    Call CheckPicture
    ${If} $0 != ""
      MessageBox MB_OK|MB_ICONEXCLAMATION "$0"
      Abort  ; stays on the page
    ${EndIf}
    ${If} $PictureState == foreign
      MessageBox MB_YESNO|MB_ICONQUESTION "Replace the Screensaver.bmp that is already in the \
        system folder with $OwnPicture?" IDYES +2
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

; 1 in $1 when the user's SCRNSAVE.EXE names $SYSDIR\Vorlendaze.scr (long or short name,
; any case), else 0. Looked at while the file is there, to have a short name.
!macro IS_OUR_SAVER un
Function ${un}IsOurSaver
  Push $0
  Push $2
  Push $3
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ExpandEnvStrings $0 $0
  GetFullPathName /SHORT $2 "$SYSDIR\Vorlendaze.scr"  ; empty when the file is gone
  GetFullPathName /SHORT $3 $0
  StrCpy $1 0
  ; StrCmp is case-blind, as Windows' paths are.
  ${If} $0 == "$SYSDIR\Vorlendaze.scr"
    StrCpy $1 1
  ${ElseIf} $2 != ""
    ${If} $0 == $2
    ${OrIf} $3 == $2
      StrCpy $1 1
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $0
FunctionEnd
!macroend
!insertmacro IS_OUR_SAVER ""
!insertmacro IS_OUR_SAVER "un."

; Keeps the user's screen saver and whether one is on, as they are before Vorlendaze is chosen:
; each as "1:<value>", or "0:" when the value is absent. Once only: choosing Vorlendaze again
; (a reinstall, an upgrade) keeps the first record, which is not Vorlendaze.
Function RecordSaverBefore
  Push $0
  Push $1
  ReadRegStr $0 HKCU "${USER_KEY}" "SaverBefore"
  Call IsOurSaver
  ${If} $0 == ""
  ${AndIf} $1 = 0
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} ${Errors}
      StrCpy $0 "0:"
    ${Else}
      StrCpy $0 "1:$0"
    ${EndIf}
    WriteRegStr HKCU "${USER_KEY}" "SaverBefore" $0
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${If} ${Errors}
      StrCpy $0 "0:"
    ${Else}
      StrCpy $0 "1:$0"
    ${EndIf}
    WriteRegStr HKCU "${USER_KEY}" "ActiveBefore" $0
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; Puts back value $1 of the desktop key from its record $0 ("1:<value>" or "0:").
Function un.RestoreDesktopValue
  Push $2
  StrCpy $2 $0 2
  ${If} $2 == "1:"
    StrCpy $2 $0 "" 2
    WriteRegStr HKCU "${DESKTOP_KEY}" $1 $2
  ${Else}
    DeleteRegValue HKCU "${DESKTOP_KEY}" $1
  ${EndIf}
  Pop $2
FunctionEnd

Section "${PRODUCT}" SectionMain
  SectionIn RO
  SetRegView 64
  SetOutPath $SYSDIR
  File "/oname=Vorlendaze.scr" "${SCR}"

  ${If} $OwnPicture != ""
    ${If} $OwnPicture != "$SYSDIR\Screensaver.bmp"
      ClearErrors
      CopyFiles /SILENT /FILESONLY $OwnPicture "$SYSDIR\Screensaver.bmp"
      ${If} ${Errors}
        DetailPrint "Could not copy $OwnPicture to $SYSDIR\Screensaver.bmp"
        SetErrorLevel 2
        Abort
      ${EndIf}
    ${EndIf}
    DetailPrint "Your picture: $SYSDIR\Screensaver.bmp, from $OwnPicture"
    DeleteRegValue HKLM "${OUR_KEY}" "Picture"  ; the user's picture, never removed
  ${ElseIf} $PictureState == none
  ${OrIf} $PictureState == ours
    File "/oname=Screensaver.bmp" "${BMP}"
    Push "$SYSDIR\Screensaver.bmp"
    Call PictureRecord
    Pop $0
    WriteRegStr HKLM "${OUR_KEY}" "Picture" $0
  ${Else}
    DetailPrint "Kept the Screensaver.bmp already in $SYSDIR: Vorlendaze shows that picture"
    DeleteRegValue HKLM "${OUR_KEY}" "Picture"
  ${EndIf}

  SetOutPath $INSTDIR
  File "/oname=README.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${OUR_KEY}" "InstallDir" $INSTDIR
  ${If} $FoldersMade != ""
    WriteRegStr HKLM "${OUR_KEY}" "FoldersMade" $FoldersMade
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Uninstall.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" $INSTDIR
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SectionMain} $0  ; in KiB, as EstimatedSize wants
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  ${If} $ChooseIt = ${BST_CHECKED}
    Call RecordSaverBefore
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\Vorlendaze.scr"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
    ; Makes the change known to the running desktop, as the settings do.
    System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, \
      i ${SPIF_UPDATE_AND_BROADCAST}) i'
    DetailPrint "Vorlendaze is your screen saver"
  ${EndIf}
SectionEnd

Function un.onInit
  SetRegView 64
  !insertmacro REQUIRE_ADMINISTRATOR
FunctionEnd

Section Uninstall
  SetRegView 64
  ; The user's choice is looked at while Vorlendaze.scr is still there to have a short name.
  Call un.IsOurSaver

  ; A saver that is running cannot be deleted: stop before anything else is removed.
  ClearErrors
  Delete "$SYSDIR\Vorlendaze.scr"
  ${If} ${FileExists} "$SYSDIR\Vorlendaze.scr"
    MessageBox MB_OK|MB_ICONSTOP "$SYSDIR\Vorlendaze.scr is in use; close it and try again." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  Call un.PictureState
  Pop $4
  ${If} $4 == ours
    Delete "$SYSDIR\Screensaver.bmp"
  ${ElseIf} $4 != none
    DetailPrint "Kept $SYSDIR\Screensaver.bmp: not the picture Setup installed"
  ${EndIf}

  ; Still ours: the user's earlier choice comes back (none recorded: an install before
  ; records were kept, which leaves no screen saver).
  ${If} $1 = 1
    ReadRegStr $0 HKCU "${USER_KEY}" "SaverBefore"
    ${If} $0 == ""
      StrCpy $0 "0:"
    ${EndIf}
    StrCpy $1 "SCRNSAVE.EXE"
    Call un.RestoreDesktopValue
    ReadRegStr $0 HKCU "${USER_KEY}" "ActiveBefore"
    ${If} $0 == ""
      StrCpy $0 "1:0"
    ${EndIf}
    StrCpy $1 "ScreenSaveActive"
    Call un.RestoreDesktopValue
    StrCpy $1 0
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${IfThen} $0 == "1" ${|} StrCpy $1 1 ${|}
    ; Told to the running desktop only: written to the profile, an absent value would be "0".
    System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i r1, p 0, \
      i ${SPIF_SENDCHANGE}) i'
  ${EndIf}
  DeleteRegKey HKCU "${USER_KEY}"

  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ; The folders Setup made around it, each only when empty.
  ReadRegStr $0 HKLM "${OUR_KEY}" "FoldersMade"
  StrCpy $1 $INSTDIR
  ${Do}
    ${IfThen} $0 == "" ${|} ${Break} ${|}
    ${IfThen} $1 == $0 ${|} ${Break} ${|}
    ${IfThen} $1 == "" ${|} ${Break} ${|}
    ${GetParent} $1 $1
    RMDir $1
  ${Loop}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${OUR_KEY}"

  ; The uninstaller runs from a copy of itself in $TEMP\~nsu<n>.tmp (unless started with _?=),
  ; which NSIS has Windows delete at the next start, the folder listed before the copy and so
  ; still full when its turn comes. Listed once more after the copy, the folder goes too.
  StrLen $0 "$TEMP\~nsu"
  StrCpy $1 $EXEDIR $0
  ${If} $1 == "$TEMP\~nsu"
    RMDir /REBOOTOK $EXEDIR
  ${EndIf}
SectionEnd
