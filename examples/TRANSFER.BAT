@echo off
rem TRANSFER.BAT - the board runs this when a caller on node 1 transfers files:
rem the protocol driver, then VORTALIX.EXE, which writes the transfer records
rem C:\BBS\PCETRANS.1 for the host and shows the caller what moved.
rem
rem Before it runs, the board must have answered the call (carrier up), left DTR and
rem RTS up and the line at the caller's rate, and written this node's drop file
rem C:\BBS\PCEDOOR.DA1 (caller on line, the COM port; PortDriverType 3 on a board
rem whose port a FOSSIL drives) and its node configuration C:\BBS\EXPRESS.CF1.
rem
rem Each node of a multi-node board has its own copy with its own NODE (0 to 9):
rem VORTALIX reads the host files of node 0 unless -N names the node, and would then
rem send nothing to this node's caller and write node 0's drop file back.
set NODE=1
set PCEXPRESS=C:\BBS
rem The log the driver writes: DSZ-style drivers take its name from DSZLOG; tell a
rem driver that does not the same name on its own command line.
set DSZLOG=C:\BBS\DSZ%NODE%.LOG
rem One line per transfer for the sysop: what happened and what to do.
set NOTES=C:\BBS\TRANSFER.TXT

rem A log or records left by an earlier call would be counted again: the driver adds
rem to an existing log, and a run that stops before the records are made (levels 252
rem to 255) leaves the old PCETRANS file as it was.
if exist %DSZLOG% del %DSZLOG%
if exist %PCEXPRESS%\PCETRANS.%NODE% del %PCEXPRESS%\PCETRANS.%NODE%

rem The protocol driver: replace the next line with your driver's command line (the
rem port, the caller's rate, send or receive, the file names or upload directory).
call C:\BBS\PROTOCOL.BAT

rem Arguments: the node, the letter the log writes for a file the caller uploaded
rem (the driver received it), the letter for a file the caller downloaded (the
rem driver sent it), then speeds above 6000 cps are recorded as 3000. Z and z are
rem what most ZMODEM drivers write; HS/Link: H h; HydraCom: R H. Positions 6 to 9
rem are fillers, door switches follow. The totals box names the protocol from the
rem lower-case letters a b h k s x y z (and S) in argument 2 only, so with Z
rem it reads UNKNOWN PROTOCOL USED!; the records do not depend on it.
C:\BBS\VORTALIX.EXE %NODE% Z z 6000 3000 - - - - -N%NODE%

rem "if errorlevel N" holds for N and every level above it, so the highest comes
rem first. Each IF only jumps: DOSBox's shell carries out a redirection on an IF
rem line even when the condition is false, and on a REM line too, so neither
rem holds the redirection signs.
if errorlevel 255 goto help
if errorlevel 254 goto nodszlog
if errorlevel 253 goto nolog
if errorlevel 252 goto norecord
if errorlevel 203 goto failed
if errorlevel 201 goto port
if errorlevel 100 goto failed
if errorlevel 99 goto carrier
if errorlevel 3 goto failed
if errorlevel 2 goto switches
if errorlevel 1 goto failed

rem 0: complete run. Records written, log deleted, the caller saw the totals.
echo Node %NODE%: transfer recorded.>> %NOTES%
goto end

:help
rem 255: the help screen came instead of a run: the VORTALIX line above has fewer
rem than three arguments. (On Linux, vortalix also ends with 255 when a PCSIM_
rem setting is wrong.) Nothing was recorded; mend the line.
echo Node %NODE%: 255 help shown, the VORTALIX line is wrong.>> %NOTES%
goto end

:nodszlog
rem 254: DSZLOG is not set (the SET line above is missing, or the environment is
rem full). Nothing was recorded.
echo Node %NODE%: 254 DSZLOG not set.>> %NOTES%
goto end

:nolog
rem 253: there is no log at DSZLOG: the driver moved no file (the caller aborted),
rem did not start, or writes its log under another name. Nothing was recorded.
echo Node %NODE%: 253 no transfer log, nothing recorded.>> %NOTES%
goto end

:norecord
rem 252: the PCETRANS file cannot be created in PCEXPRESS: a wrong directory, a
rem read-only file of that name or a full disk. The log is kept for a second try.
echo Node %NODE%: 252 cannot create the PCETRANS file, the log is kept.>> %NOTES%
goto end

:port
rem 202 has two meanings. "Failed to open port...": no UART answers at the address
rem of the drop file's COM port, or that COM port is not 1 to 8; check the drop
rem file, and the node configuration's base address and IRQ for a port of its own.
rem Or run-time error 202, a stack overflow, named in the report on the screen.
rem 201, run-time error 201 (range check), lands here too; VORTALIX never raises it.
echo Node %NODE%: 201/202 port not opened or run-time error.>> %NOTES%
goto end

:carrier
rem 99: the caller hung up (no carrier at the start, or lost during the run), or
rem nothing left the port for a minute. The records written so far are whole and
rem stay; the log is kept until the next call. Lost while the totals box was being
rem sent, the run was complete: every record is written, the log already deleted.
echo Node %NODE%: 99 carrier lost, the records so far are kept.>> %NOTES%
goto end

:switches
rem 2: a door switch from position 10 on is wrong (-N gives one digit, 0 to 9).
echo Node %NODE%: 2 bad door switch on the VORTALIX line.>> %NOTES%
goto end

:failed
rem Any other level. 8, 84 or 134 with "Failed to open port...": no memory for the
rem port's buffers, no free port entry, or no FOSSIL answers for the port (the drop
rem file asks for one: load it before the board). Otherwise the report on the
rem screen names a run-time error and its number is the level (5 access denied,
rem 101 disk write error, 200 division by zero): the records so far stay, the log is
rem kept; or a host file could not be written back at the end. 1 with "This
rem program needs an 80386 or later.": this PC cannot run VORTALIX at all.
echo Node %NODE%: VORTALIX failed, see its message on the screen.>> %NOTES%
goto end

:end
