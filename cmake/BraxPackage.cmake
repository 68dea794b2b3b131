# cpack -G DEB in the build folder makes brax_VERSION_ARCH.deb from the install above.
# The libraries the programs link are found by dpkg-shlibdeps; what no library
# dependency can show is named here: the font brprint draws with, and the spooler's
# client that brprint --lp and the default printer use.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${BRAX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "grades, reports and class rosters from a plain-text class file")
# The summary is the first line of the description; dpkg's indentation is added by CPack.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A suite of terminal programs with which a teacher turns a plain-text class
file into processed grades, printed reports and attendance rosters: brax
(statistics, weighting, score tables, histograms, graphs, SAT-type conversion,
a cover sheet), brroster (rosters in six layouts), brcheck (how a class file is
read), brinst (screen colours and printer codes recorded in the programs),
brprint (a printed report on PDF pages, or to a printer) and brimport
(spreadsheet and LMS gradebooks to class files, and the results back).")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)  # already stripped; the debug files stay in the build

# cpack builds what the package holds, and only that, in parallel: the install does not
# wait for everything (the tests and the benchmarks, one target at a time), and the
# programs target is built first instead, with all the machine's cores.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
cmake_host_system_information(RESULT BRAX_CORES QUERY NUMBER_OF_LOGICAL_CORES)
set(CPACK_INSTALL_COMMANDS
    "${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target programs --parallel ${BRAX_CORES}")
include(CPack)
