# Remakes the import library of the stdcall DLL. The DLL exports plain names (INITRS), but a
# stdcall caller refers to INITRS@16; ld's own import library, made after --kill-at, offers only
# the plain names. DEF is the linker's --output-def listing ("INITRS = INITRS@16 @3"); from it a
# list of decorated names is written and dlltool --kill-at makes an import library whose symbols
# keep the suffix while the names imported from DLL_NAME drop it.
file(STRINGS ${DEF} lines)
set(decorated "LIBRARY ${DLL_NAME}\nEXPORTS\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+[A-Za-z_][A-Za-z0-9_]* = ([A-Za-z_][A-Za-z0-9_]*@[0-9]+)")
    string(APPEND decorated "    ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^[ \t]+[^ \t]")
    message(FATAL_ERROR "${DEF}: an export without a stdcall suffix: ${line}")
  endif()
endforeach()
get_filename_component(dir ${IMPORT_LIBRARY} DIRECTORY)
set(decoratedDef ${dir}/${DLL_NAME}.stdcall.def)
file(WRITE ${decoratedDef} "${decorated}")
execute_process(COMMAND ${DLLTOOL} --input-def ${decoratedDef} --dllname ${DLL_NAME}
                        --output-lib ${IMPORT_LIBRARY} --kill-at
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dlltool failed to make ${IMPORT_LIBRARY}")
endif()
