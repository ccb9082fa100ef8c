# Read by CPack for each package it makes (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "RPM")
  # CMake's RPM generator tells whether rpmbuild takes weak dependencies (Suggests) by running
  # ${RPM_EXECUTABLE} --suggests, but sets that variable nowhere (CMake 3.25): without it the
  # Suggests tag is dropped.
  find_program(RPM_EXECUTABLE rpm)
endif()
