// The reader program, Lumeno.
#include "lumeno_app.h"

int main(int argc, char** argv) { return Qorin::CLumenoApp().Run(argc, argv); }
