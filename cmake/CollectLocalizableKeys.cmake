# Writes the keys of "Localizable" that the program's sources use, for the
# test that checks the shipped table holds them: every literal marked
# LOCALIZABLE_TEXT("...") and every literal given straight to a lookup
# (localized, plain, withArguments, entry, makeLocalizedResource...), and in
# QML every literal given to Localized.text or Localized.format. A literal
# marked MACOS_TEXT("...") is listed as one that only macOS shows.
# Literals keep their spelling in the source (escapes, adjacent pieces), so
# that the generated code reads them exactly as the program does.
# Inputs: SOURCE_DIR (the folder searched), OUTPUT (the generated .inc file).
cmake_policy(SET CMP0057 NEW)
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.qml")
list(SORT sources)

set(ws "[ \t\r\n]*")
set(literals "(\"[^\"]*\"${ws})+")
set(lookup "[^A-Za-z0-9_](localized|plain|withArguments|entry|makeLocalizedResource[A-Za-z]*)\\(${ws}")
set(patterns
    "LOCALIZABLE_TEXT\\(${ws}${literals}\\)"
    "${lookup}QStringLiteral\\(${ws}${literals}\\)${ws}[,)]"
    "${lookup}${literals}[,)]"
    "Localized\\.(text|format)\\(${ws}${literals}[,)]"
    "MACOS_TEXT\\(${ws}${literals}\\)")

set(seen "")
set(body "// Generated from the sources by CollectLocalizableKeys.cmake; do not edit.\n")
foreach(source IN LISTS sources)
  file(READ "${source}" content)
  # Semicolons and brackets would cut the lists below apart.
  string(REPLACE ";" "<semicolon>" content "${content}")
  string(REPLACE "[" "<open>" content "${content}")
  string(REPLACE "]" "<close>" content "${content}")
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
  foreach(pattern IN LISTS patterns)
    string(REGEX MATCHALL "${pattern}" uses "${content}")
    foreach(use IN LISTS uses)
      string(REGEX MATCHALL "\"[^\"]*\"" pieces "${use}")
      list(JOIN pieces " " key)
      set(macos_only false)
      if(use MATCHES "^MACOS_TEXT")
        set(macos_only true)
      endif()
      if("${macos_only}${key}" IN_LIST seen)
        continue()
      endif()
      list(APPEND seen "${macos_only}${key}")
      string(REPLACE "<semicolon>" ";" key "${key}")
      string(REPLACE "<open>" "[" key "${key}")
      string(REPLACE "<close>" "]" key "${key}")
      string(APPEND body "{QStringLiteral(${key}), QStringLiteral(\"${relative}\"), ${macos_only}},\n")
    endforeach()
  endforeach()
endforeach()
# Written only when the keys change, so that an edit elsewhere in the
# sources does not recompile the test that includes the list.
file(WRITE "${OUTPUT}.new" "${body}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
