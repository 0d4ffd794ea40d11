# Shared precompiled headers. The compiler reads the same Qt, standard library and GoogleTest
# headers again for every file, so three headers are built once and every
# library and test reuses the widest one whose Qt modules it also uses (GCC takes a precompiled
# header only when every macro it was built with, such as QT_WIDGETS_LIB, is defined the same way;
# extra definitions do no harm). A file that cannot use one falls back to reading the headers, so
# nothing changes in behaviour, only in time. Off by default: on a cold two-core build they saved
# 4 % (52 to 50 minutes; compiling our own code, not reading shared headers, is most of it), too little
# to give every build a second way to break. -DZQ_PCH=ON turns them on.
option(ZQ_PCH "Build with shared precompiled headers" OFF)

# -pthread defines _REENTRANT, and a precompiled header is used only where every such macro agrees;
# most targets get the flag through their libraries' flags, so with ZQ_PCH every file gets it.
if(ZQ_PCH)
  add_compile_options(-pthread)
endif()

set(ZQ_PCH_STD <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <utility> <variant> <vector>)
set(ZQ_PCH_CORE <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QMap>
    <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QVariant>)
set(ZQ_PCH_WIDGETS <QColor> <QFont> <QFontMetrics> <QIcon> <QImage> <QPainter> <QPainterPath> <QPalette>
    <QPixmap> <QApplication> <QHBoxLayout> <QLabel> <QPushButton> <QVBoxLayout> <QWidget>)
# Not QTest: Qt defines QT_TESTCASE_BUILDDIR per test target, and a header built with one value is
# refused by every other target.
set(ZQ_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# Every library and executable defined under `dir`, in its folders' order.
function(zq_collect_targets dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    zq_collect_targets(${child} more)
    list(APPEND targets ${more})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Whether `target` links `wanted` directly or through any library it links.
function(zq_links_transitively target wanted result)
  set(queue ${target})
  set(seen "")
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
    endif()
    get_target_property(type ${current} TYPE)
    get_target_property(imported ${current} IMPORTED)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND queue ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      # Plain target names only; generator expressions are left out.
      foreach(item IN LISTS interface)
        if(NOT item MATCHES "^\\$<")
          list(APPEND queue ${item})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Called once at the end of the top-level CMakeLists.txt, when every target exists.
function(zq_apply_precompiled_headers)
  if(NOT ZQ_PCH)
    return()
  endif()
  set(source ${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp)
  add_library(zq_pch_core OBJECT ${source})
  target_link_libraries(zq_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(zq_pch_core PRIVATE ${ZQ_PCH_STD} ${ZQ_PCH_CORE})

  add_library(zq_pch_widgets OBJECT ${source})
  target_link_libraries(zq_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(zq_pch_widgets PRIVATE ${ZQ_PCH_STD} ${ZQ_PCH_CORE} ${ZQ_PCH_WIDGETS})

  add_library(zq_pch_test OBJECT ${source})
  target_link_libraries(zq_pch_test PRIVATE GTest::gtest GTest::gmock Qt6::Widgets)
  target_precompile_headers(zq_pch_test PRIVATE ${ZQ_PCH_STD} ${ZQ_PCH_CORE} ${ZQ_PCH_WIDGETS} ${ZQ_PCH_TEST})

  zq_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set_target_properties(zq_pch_core zq_pch_widgets zq_pch_test PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" OR target MATCHES "^zq_pch_")
      continue()
    endif()
    # Qt headers read without their keywords (beside GLib's) differ from the shared ones.
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    if(definitions AND "QT_NO_KEYWORDS" IN_LIST definitions)
      continue()
    endif()
    zq_links_transitively(${target} GTest::gtest is_test)
    zq_links_transitively(${target} Qt6::Test has_qtest)
    if(NOT has_qtest)
      set(is_test FALSE)
    endif()
    zq_links_transitively(${target} Qt6::Widgets has_widgets)
    zq_links_transitively(${target} Qt6::Core has_core)
    if(is_test)
      target_precompile_headers(${target} REUSE_FROM zq_pch_test)
    elseif(has_widgets)
      target_precompile_headers(${target} REUSE_FROM zq_pch_widgets)
    elseif(has_core)
      target_precompile_headers(${target} REUSE_FROM zq_pch_core)
    endif()
  endforeach()
endfunction()
