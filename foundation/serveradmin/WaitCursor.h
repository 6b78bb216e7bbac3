#pragma once
// The wait cursor of the server program and of the console, which shares the
// server's application layout: CServerApp::DoWaitCursor and
// CAdminDeskApp::DoWaitCursor are this function.
//
// On shows the wait cursor over every window of the program; off shows the
// cursor that was there before. Calls nest: after two "on" the cursor stays
// a wait cursor until the second "off". A program without a graphical
// application object (DictHost) has no cursor: nothing happens. The cursor
// stays until it is switched off; nothing has to set it again meanwhile.
void DoWaitCursor(bool on);
