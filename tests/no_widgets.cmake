# Fails when the pictures library links Qt Widgets, itself or through the libraries it links.
foreach(library IN LISTS LIBRARIES INTERFACE)
    if(library MATCHES "Widgets|glimmerwick_(browsing|forms|saverkit|still|moving|slides|text|shell|app)")
        message(FATAL_ERROR "the pictures library links ${library}")
    endif()
endforeach()
message(STATUS "the pictures library links: ${LIBRARIES}")
