// The client's version text, as the about box and the host see it.
#pragma once

#define VELMORA_CLIENT_VERSION_TEXT "2.2.0.3"
