# cmake -DIN=docs/windows.md -DOUT=README.txt -P readme_for_notepad.cmake: the text as Notepad
# shows it right everywhere: UTF-8 with a byte-order mark, lines ended by CR LF.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "﻿${text}")
