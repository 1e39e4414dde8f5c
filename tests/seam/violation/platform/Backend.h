// The calls down into the back ends, reaching into one of them.
#include <QWidget>
