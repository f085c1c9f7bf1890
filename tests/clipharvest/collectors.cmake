# Tests of the Tudou, Sina and Youku collectors (included by tests/clipharvest/CMakeLists.txt).
add_qt_test(test_xmldoc ${CMAKE_CURRENT_LIST_DIR}/test_xmldoc.cpp LIBS clipharvest_core)
add_qt_test(test_tudou ${CMAKE_CURRENT_LIST_DIR}/test_tudou.cpp LIBS clipharvest_window clipharvest_core)
add_qt_test(test_sina ${CMAKE_CURRENT_LIST_DIR}/test_sina.cpp LIBS clipharvest_window clipharvest_core)
add_qt_test(test_youku ${CMAKE_CURRENT_LIST_DIR}/test_youku.cpp LIBS clipharvest_window clipharvest_core)
add_qt_test(test_youkufeed ${CMAKE_CURRENT_LIST_DIR}/test_youkufeed.cpp LIBS clipharvest_window clipharvest_core)
