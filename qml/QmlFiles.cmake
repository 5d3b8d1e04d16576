# The documents of the QML module "Zentaloop". Their resource paths are relative to the
# module folder (:/qt/qml/Zentaloop/Main.qml, components/…, pages/…), not to the source tree.
set(ZTL_QML_FILES
  qml/Main.qml
)
set(ZTL_QML_RESOURCES
)
foreach(file IN LISTS ZTL_QML_FILES ZTL_QML_RESOURCES)
  string(REGEX REPLACE "^qml/" "" alias "${file}")
  set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "${alias}")
endforeach()
