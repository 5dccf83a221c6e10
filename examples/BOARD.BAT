@echo off
rem BOARD.BAT - a trial board for node 1 behind DOSBox's modem, started by
rem dosbox.conf. It answers one call as a board does before it starts a door,
rem then runs TRANSFER.BAT as the board would after the caller's file transfer,
rem and ends, so that DOSBox ends with it.
rem
rem ANSWER.EXE sets COM1 to the rate given, 8N1, raises DTR and RTS, tells the
rem modem to answer on the first ring (ATS0=1) and waits for carrier, at most
rem the seconds given: level 0 once a caller is on line, 1 when no call came.
rem Call in with telnet to port 2323 of the host that runs DOSBox.
rem
rem A real board also writes the node's drop file C:\BBS\PCEDOOR.DA1 and node
rem configuration C:\BBS\EXPRESS.CF1 before the transfer. For the trial, make
rem them on the host beforehand (vxhost node /srv/bbs/BBS 1 --local-logon 0
rem --ansi 1 --com-port 1) and let C:\BBS\PROTOCOL.BAT stand in for the driver.
C:\BBS\ANSWER.EXE 57600 300
if errorlevel 1 goto nocall
call C:\BBS\TRANSFER.BAT
goto end
:nocall
echo No call came within 300 seconds.
:end
