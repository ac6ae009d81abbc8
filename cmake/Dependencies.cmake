# Imported targets for the prebuilt third-party libraries (see tools/deps.sh).
find_package(ZLIB REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(Poco CONFIG REQUIRED COMPONENTS Foundation XML Util)
find_package(GTest CONFIG REQUIRED)

# pugixml must be seen in wide-character mode by every user of its header.
set_property(TARGET pugixml::pugixml APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS PUGIXML_WCHAR_MODE)

# Poco's headers include two Windows headers spelled with capitals.
set_property(TARGET Poco::Foundation APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/cmake/shim)
