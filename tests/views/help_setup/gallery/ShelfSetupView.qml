import QtQuick
import Tarnova.Views.HelpSetupFixtures

// The shelf-setup page as it opens: the Brewfile card and two ignored apps.
ShelfSetupScene {}
