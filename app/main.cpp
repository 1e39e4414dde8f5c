// The program's entry point: hands over to the layer, which runs the application object.
#include "platform/App.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
