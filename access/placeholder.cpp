// The access module's operations live beside this file.
