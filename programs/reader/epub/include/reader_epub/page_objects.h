// The EPUB engine's answers a player hands back through COstra: what lies
// under a point of a page (ObjectAtPoint) and a sentence (GetSentenceAt).
// The format-neutral reader core only names them; whoever reads their
// fields includes this.
#pragma once

#include "corvel/epub_render.h"
