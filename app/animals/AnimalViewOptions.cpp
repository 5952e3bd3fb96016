/*
 * Gives the shared view flags and animal counts their storage, starting at zero.
 */
#include "animals/AnimalViewOptions.h"

uint32_t MenuFlags = 0;
int AnimalsTotal = 0;
int AnimalsShown = 0;
