# Stages the installed engine for the install tests (run by CTest before
# them):
#   STAGE/destdir  cmake --install with DESTDIR and the prefix /usr
#   STAGE/deb      the Debian package made by cpack, unpacked by dpkg-deb -x
#                  (with STAGE/pkg/*.deb, STAGE/control and STAGE/contents);
#                  STAGE/deb.skipped names the missing tool instead when
#                  cpack or dpkg-deb is absent.
# Arguments: -DBUILD_DIR=... -DSTAGE=... -DCPACK=...
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

message(STATUS "cmake --install ${BUILD_DIR} --prefix /usr with DESTDIR=${STAGE}/destdir")
run(${CMAKE_COMMAND} -E env DESTDIR=${STAGE}/destdir ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr)

find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  file(WRITE ${STAGE}/deb.skipped "dpkg-deb is not installed")
elseif(NOT CPACK OR NOT EXISTS ${CPACK})
  file(WRITE ${STAGE}/deb.skipped "cpack is not installed")
else()
  message(STATUS "cpack -G DEB, then dpkg-deb -x into ${STAGE}/deb")
  run(${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${STAGE}/pkg)
  file(GLOB debs ${STAGE}/pkg/*.deb)
  list(LENGTH debs n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "cpack made ${n} packages: ${debs}")
  endif()
  run(${DPKG_DEB} -x ${debs} ${STAGE}/deb)
  execute_process(COMMAND ${DPKG_DEB} -f ${debs} OUTPUT_FILE ${STAGE}/control RESULT_VARIABLE rc)
  execute_process(COMMAND ${DPKG_DEB} -c ${debs} OUTPUT_FILE ${STAGE}/contents RESULT_VARIABLE rc)
  file(REMOVE_RECURSE ${STAGE}/pkg/_CPack_Packages)
endif()
# Runs as an unprivileged user (the tests of an unwritable home) need to
# read the staged trees.
run(chmod -R a+rX ${STAGE})
