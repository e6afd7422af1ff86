# MakeManPage.cmake - the korutil manual page, made from the program's own help.
#
# cmake -DKORUTIL=<program> -DHELP2MAN=<help2man> -DOUTPUT=<korutil.1> -P MakeManPage.cmake
#
# help2man turns "korutil --help" and "--version" into the page; each command's own help
# follows in a COMMANDS section, and EXAMPLES.in adds worked examples.
set(commands show build get set diff check info export ping guid)
set(include "${OUTPUT}.in")
file(WRITE "${include}" "[COMMANDS]\n")
foreach(command IN LISTS commands)
  execute_process(COMMAND "${KORUTIL}" ${command} --help
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${KORUTIL} ${command} --help failed: ${status}")
  endif()
  # roff: a backslash is \e; a line that starts with a dot or quote is not a request.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "${text}")
  file(APPEND "${include}" ".SS ${command}\n.nf\n${text}.fi\n")
endforeach()
file(READ "${CMAKE_CURRENT_LIST_DIR}/EXAMPLES.in" examples)
file(APPEND "${include}" "${examples}")
execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1
          "--name=look into, check, compare and change KorUtil device catalogues"
          "--include=${include}" "--output=${OUTPUT}" "${KORUTIL}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()
