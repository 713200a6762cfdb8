// cvnvse: renders the description in the current directory; arguments are ignored.
#include "run.h"

int main() { return corvane::RunEngine(); }
