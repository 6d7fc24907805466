@echo off
rem The sample firmware made ready for an upload, as the window does it, and described: its blocks
rem and the upload's time. No unit is needed for this; the files go to a folder of the user's own.
set "out=%TEMP%\TVUflash sample"
if not exist "%out%" mkdir "%out%"
"%~dp0tvuflash.exe" convert "%~dp0demo-firmware.h86" --output-dir "%out%"
"%~dp0tvuflash.exe" info "%out%\demo-firmware.TVU"
echo.
echo To upload it: connect a unit, start TVUflash from the Start menu, choose its COM port,
echo click Software Upload and choose demo-firmware.h86 in %~dp0
pause
