/* A library of the links fixture: its links are what is checked. */
