// A game file that reaches past the layer into the toolkit.
#include <QWidget>
