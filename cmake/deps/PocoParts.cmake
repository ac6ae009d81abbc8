# Read into Poco's own configuration by tools/deps.sh (CMAKE_PROJECT_INCLUDE). Each Poco library
# the project links is built from only the sources whose objects the project's programs take
# from it, as the programs' link maps (-Wl,-Map) list them; building the rest of Poco was most
# of the dependencies' cost. A program that starts using another Poco class fails to link with
# an undefined Poco symbol: add the file that defines it here.
set(VX_POCO_PARTS_Foundation
    ASCIIEncoding Ascii AtomicCounter BinaryReader Bugcheck Clock Debugger
    DirectoryIterator Environment ErrorHandler Event Exception File FileStream
    FileStreamFactory Latin1Encoding Latin2Encoding Latin9Encoding Mutex NumberFormatter
    NumberParser NumericString Path RWLock Random RandomStream RefCountedObject Runnable
    StreamConverter StringTokenizer TextConverter TextEncoding TextIterator Thread
    ThreadLocal ThreadPool Timer Timestamp URI URIStreamFactory URIStreamOpener
    UTF16Encoding UTF32Encoding UTF8Encoding UnicodeConverter Windows1250Encoding
    Windows1251Encoding Windows1252Encoding adler32 crc32 deflate inffast inflate inftrees
    trees zutil)
set(VX_POCO_PARTS_XML
    AbstractContainerNode AbstractNode Attr AttrMap Attributes
    AttributesImpl CDATASection CharacterData ChildNodesList Comment ContentHandler
    DOMBuilder DOMException DOMImplementation DOMObject DOMParser DOMSerializer DOMWriter
    DTDHandler DTDMap Document DocumentEvent DocumentFragment DocumentType Element
    ElementsByTagNameList Entity EntityReference EntityResolver EntityResolverImpl
    ErrorHandler Event EventDispatcher EventException EventTarget InputSource
    LexicalHandler Locator LocatorImpl MutationEvent Name NamePool NamedNodeMap
    NamespaceStrategy NamespaceSupport Node NodeList Notation ParserEngine
    ProcessingInstruction SAXException SAXParser Text WhitespaceFilter XMLException
    XMLFilter XMLFilterImpl XMLReader XMLWriter xmlparse xmlrole xmltok)
set(VX_POCO_PARTS_Util AbstractConfiguration ConfigurationView XMLConfiguration)

function(add_library name)
    if(NOT DEFINED VX_POCO_PARTS_${name})
        _add_library(${name} ${ARGN})
        return()
    endif()
    set(kept)
    foreach(source IN LISTS ARGN)
        get_filename_component(extension "${source}" LAST_EXT)
        get_filename_component(stem "${source}" NAME_WLE)
        if(NOT extension MATCHES "^\\.(c|cpp)$" OR stem IN_LIST VX_POCO_PARTS_${name})
            list(APPEND kept "${source}")
        endif()
    endforeach()
    _add_library(${name} ${kept})
endfunction()
