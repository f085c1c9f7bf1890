#include "form1.h"

void Form1::Command6Click() {}
void Form1::Command7Click() {}
