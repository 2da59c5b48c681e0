# Fails when a program needs Qt Gui or Qt Widgets at load time: the crash monitor must start where
# the display stack cannot. -DPROGRAM=<path> -DREADELF=<readelf>
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
message(STATUS "${PROGRAM} needs: ${needed}")
if(NOT needed MATCHES "libQt5Core")
    message(FATAL_ERROR "no Qt Core among the libraries ${PROGRAM} needs: the check read nothing")
endif()
if(needed MATCHES "libQt5(Gui|Widgets)")
    message(FATAL_ERROR "${PROGRAM} needs Qt Gui or Widgets")
endif()
