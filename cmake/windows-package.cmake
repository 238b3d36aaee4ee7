# The Windows download, run as a script (cmake -P) by the Windows build's
# windows_package target: a zip of the program, stripped, the README and the
# licence as text files, and the manual page rendered as text from its one
# source, docs/skedwiz.1; the texts with CR LF line ends, as Windows editors
# expect them.
#   -DPROGRAM= the built skedwiz.exe   -DSTRIP= the cross strip
#   -DSOURCE= the source folder        -DSTAGE= the folder the zip is made of
#   -DZIP= the zip to write
foreach(variable PROGRAM STRIP SOURCE STAGE ZIP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "windows-package.cmake needs -D${variable}=")
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})

execute_process(COMMAND ${STRIP} -o ${STAGE}/skedwiz.exe ${PROGRAM} COMMAND_ERROR_IS_FATAL ANY)

# Every line end a CR LF, whatever the source's were.
function(write_crlf text path)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${path} "${text}")
endfunction()

file(READ ${SOURCE}/README.md readme)
# The marks of the examples that the tests run are for the sources' readers of
# the Markdown, not for someone reading the text in an editor.
string(REGEX REPLACE "<!-- example:[^\n]*-->\n" "" readme "${readme}")
write_crlf("${readme}" ${STAGE}/README.txt)
file(READ ${SOURCE}/LICENSE licence)
write_crlf("${licence}" ${STAGE}/LICENSE.txt)

# Plain text: no bold or underline by overstriking, no escape sequences, only
# ASCII.
find_program(GROFF groff REQUIRED)
execute_process(
  COMMAND ${GROFF} -man -Tascii -P-cbou ${SOURCE}/docs/skedwiz.1
  OUTPUT_VARIABLE manual
  ERROR_VARIABLE warnings
  COMMAND_ERROR_IS_FATAL ANY)
if(warnings)
  message(FATAL_ERROR "groff on docs/skedwiz.1:\n${warnings}")
endif()
write_crlf("${manual}" ${STAGE}/skedwiz.txt)

file(REMOVE ${ZIP})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip
    skedwiz.exe README.txt LICENSE.txt skedwiz.txt
  WORKING_DIRECTORY ${STAGE}
  COMMAND_ERROR_IS_FATAL ANY)
