// Poco spells this Windows header with capitals; MinGW ships it in lower case.
#include <iphlpapi.h>
