#include "form1.h"

void Form1::Command20Click() {}
void Form1::Command23Click() {}
void Form1::Command27Click() {}
void Form1::Command24Click() {}
void Form1::Command28Click() {}
