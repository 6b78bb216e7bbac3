#pragma once
// Whether the server setup may start at all: not while a server of the
// system runs on this machine (DictHost holds its lock
// "KelmoradNWEPServer2012"), and only for an administrator. The wizard asks
// before it shows anything and shows the returned text's id with caption
// 10506.
#include <cstdint>

class CAdminCheck;

// 0 when the setup may run; IDS_SERVER_RUNNING (10513) while the server
// runs; IDS_NOT_ADMINISTRATOR (10517) for a user who is no administrator.
std::uint32_t SetupStartRefusal(CAdminCheck& adminCheck);
