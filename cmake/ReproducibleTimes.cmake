# Run by CPack after staging the files and before packing them (CPACK_PRE_BUILD_SCRIPTS): when
# SOURCE_DATE_EPOCH is set, every staged file and folder gets that time, so that two builds of
# one commit give the same archive byte for byte.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
  execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec
                          touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
