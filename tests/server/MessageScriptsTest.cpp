#include "TestServer.h"
