// The MySQL C client's types, taken from its header for their layout only: this handler
// never links the client library but binds its functions by name (mysql_client.h).
#pragma once
#include <mysql.h>
