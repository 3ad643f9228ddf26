# Copies a text file with Windows line ends (CR LF), whatever it had before.
#   cmake -DSOURCE=<file> -DDESTINATION=<file> -P CopyWithCrlf.cmake
cmake_minimum_required(VERSION 3.22)
file(READ "${SOURCE}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${DESTINATION}" "${text}")
