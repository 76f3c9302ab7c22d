// The functions that the DLL exports; exports.def names them.
