# KorUtilVersionScript.cmake - the linker version script that limits what libKorUtil.so
# exports to the public interface.
#
# Templates of the standard library that the library instantiates have default visibility
# in spite of -fvisibility=hidden; without the script they would be exported too. The script
# is made from the public headers: every class declared with KORUTIL_API (its members, its
# virtual table and type information) and every plain KORUTIL_API function.
function(korutil_write_version_script output)
  set(headers ${ARGN})
  set(classes "")
  set(functions "")
  foreach(header ${headers})
    file(STRINGS ${header} lines REGEX "KORUTIL_API")
    foreach(line ${lines})
      if(line MATCHES "^[ \t]*(class|struct)[ \t]+KORUTIL_API[ \t]+([A-Za-z_0-9]+)")
        list(APPEND classes ${CMAKE_MATCH_2})
      elseif(line MATCHES "^[ \t]*KORUTIL_API[^(]*[ \t*]([A-Za-z_0-9]+)[ \t]*\\(")
        list(APPEND functions ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES classes)
  list(REMOVE_DUPLICATES functions)
  list(SORT classes)
  list(SORT functions)

  set(script "/* Generated from the public headers by cmake/KorUtilVersionScript.cmake. */\n{\n  global:\n")
  foreach(function ${functions})
    string(APPEND script "    ${function};\n")
  endforeach()
  string(APPEND script "    extern \"C++\" {\n")
  foreach(class ${classes})
    string(APPEND script "      ${class}::*;\n      \"vtable for ${class}\";\n"
                         "      \"typeinfo for ${class}\";\n      \"typeinfo name for ${class}\";\n")
  endforeach()
  string(APPEND script "    };\n  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${output} CONTENT "${script}" @ONLY)
  # A header edit that adds or removes an export rewrites the script.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${headers})
endfunction()
