/*
 * Checks the names that controls give to a screen reader, in the program's own windows and in
 * frmLabelled, a form made of awkward label layouts. Tests that use frmLabelled start it in a
 * registry of their own, find controls by object name, and unload it at the end. unnamedIn walks a
 * window's accessibility tree and reports what has no name, so an empty list means success. After
 * each test, cleanup waits until no top-level window is left.
 */
#include "browsing/DirListBox.h"
#include "browsing/DriveListBox.h"
#include "browsing/FileListBox.h"
#include "forms/Accessibility.h"
#include "forms/Controls.h"
#include "forms/FormRegistry.h"
#include "forms/FormWindow.h"
#include "forms/StretchImage.h"
#include "shell/frmMain.h"
#include "shell/frmSBI.h"
#include "support/TestMain.h"
#include "support/TestServices.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

using namespace Glimmerwick;
using namespace Glimmerwick::Testing;

namespace {

// A form with the layouts the setup forms use: labels left of their boxes (some 120 twips
// lower, one reaching into its box), a label above a box, a frame with a colour swatch,
// browser lists with no label, and a label whose row another box stands in.
class frmLabelled final : public Form {
public:
    // Given to the base class on construction and to unload() by the tests, so both use the same
    // text.
    static constexpr const char* Name = "frmLabelled";

    explicit frmLabelled(FormRegistry& forms)
        : Form(forms, Name, design())
    {
        QWidget* in = inside();
        // The numbers are left, top, width and height: this label ends at 120 + 975 = 1095, just
        // before Text1 begins at 1200.
        makeLabel(in, "Label1", QStringLiteral("&Name:"), {120, 120, 975, 255});
        makeTextBox(in, "Text1", {1200, 120, 2000, 285});
        auto* drive = new DriveListBox(in);
        drive->setObjectName(QStringLiteral("Drive1"));
        // Label1 is in the same row, but Text1 stands between them, so the list is expected to
        // keep its own name, "Drive".
        place(drive, {3360, 120, 2175, 315});

        makeLabel(in, "Label2", QStringLiteral("Number Of Pictures:"), {120, 1560, 1935, 255});
        makeLabel(in, "Label3", QStringLiteral("Delay Interval (in seconds):"), {120, 1920, 1935, 255});
        // Spans 1440 to 1755 from top to bottom, so of the two labels it overlaps only Label2,
        // which begins at 1560.
        makePickList(in, "Combo1", {QStringLiteral("2"), QStringLiteral("3")}, {3480, 1440, 855, 315});
        // Spans 1800 to 2115 and so overlaps the last 15 twips of Label2 (1560 to 1815) as well as
        // Label3 (1920 to 2175). Label3 is the one expected to name it.
        makePickList(in, "Combo2", {QStringLiteral("1"), QStringLiteral("2")}, {3480, 1800, 855, 315});

        // Ends at 1080 + 735 = 1815, 15 twips past the left edge of Text2, and still has to count
        // as left of it.
        makeLabel(in, "Label4", QStringLiteral("Pic 2:"), {1080, 2400, 735, 255});
        makeTextBox(in, "Text2", {1800, 2400, 4335, 285});
        // Ends at 3135, 45 twips above the top of Text3, which has no label to its left.
        makeLabel(in, "Label5", QStringLiteral("What to say:"), {120, 2880, 1500, 255});
        makeTextBox(in, "Text3", {120, 3180, 2000, 285});
        auto* kept = makeTextBox(in, "Text4", {3000, 3180, 2000, 285});
        // A name set by the form itself has to survive the naming by neighbouring labels.
        kept->setAccessibleName(QStringLiteral("Given by the form"));

        // The controls below have the frame as parent, so their places count from its corner and
        // only labels within it are their neighbours.
        QGroupBox* frame = makeFrame(in, "Frame1", QStringLiteral("Op&tions:"), {240, 3600, 5055, 2655});
        makeLabel(frame, "Label6", QStringLiteral("Font Color:"), {1200, 720, 855, 255});
        // Has no caption of its own, so its name has to come from Label6 to its left.
        makeLabel(frame, "lblFC", QString(), {2160, 600, 495, 495});
        makeButton(frame, "Command1", QStringLiteral("Change"), {2880, 720, 975, 255});
        makeLabel(frame, "Label7", QStringLiteral("Font Size:"), {1200, 2040, 855, 255});
        makeTextBox(frame, "Text5", {2160, 2040, 495, 285});

        makeButton(in, "Command2", QStringLiteral("&OK"), {6000, 6480, 1455, 375});
        // The single ampersand marks the access key and is dropped, while the doubled one stands
        // for a real "&".
        makeOption(in, "Option1", QStringLiteral("R&ight && Left"), {6000, 6000, 2055, 255});
        auto* dir = new DirListBox(in);
        dir->setObjectName(QStringLiteral("Dir1"));
        place(dir, {6480, 720, 2175, 2565});
        auto* file = new FileListBox(in);
        file->setObjectName(QStringLiteral("File1"));
        place(file, {6480, 3360, 2295, 1650});
        auto* image = new StretchImage(in);
        image->setObjectName(QStringLiteral("Image1"));
        place(image, {6480, 5100, 1000, 700});
    }

private:
    static FormDesign design()
    {
        FormDesign d;
        d.caption = QStringLiteral("Labelled");
        d.width = 9000;
        d.height = 7200;
        return d;
    }
};

// Every node of a window's accessibility tree that a screen reader would announce without a
// name, as "role at path". Plain containers, the menu bar and separators need none; the
// entries of lists are their own text.
void collectUnnamed(QAccessibleInterface* node, const QString& path, QStringList& unnamed)
{
    static const QList<QAccessible::Role> silent = {QAccessible::Client, QAccessible::MenuBar, QAccessible::Separator};
    const QString here = path + u'/' + (node->object() ? node->object()->objectName() : QString());
    // The path is built from object names, so a node without an object or an object name leaves an
    // empty step in it.
    if (!silent.contains(node->role()) && node->text(QAccessible::Name).isEmpty())
        unnamed << QStringLiteral("role %1 at %2").arg(int(node->role())).arg(here);
    // Comes after the check above, so the list or pick list itself still needs a name; only what
    // lies below it is skipped.
    if (node->role() == QAccessible::List || node->role() == QAccessible::ComboBox)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* child = node->child(i))
            collectUnnamed(child, here, unnamed);
    }
}

QStringList unnamedIn(QWidget* window)
{
    QStringList unnamed;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    // Starts at the children, so the window's own name is not checked.
    for (int i = 0; root && i < root->childCount(); ++i)
        collectUnnamed(root->child(i), QString(), unnamed);
    return unnamed;
}

// Collects the names of a node and all below it, parents first. Duplicates are kept, since the
// caller only asks whether a name occurs.
QStringList namesIn(QAccessibleInterface* node)
{
    QStringList names;
    if (!node->text(QAccessible::Name).isEmpty())
        names << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* child = node->child(i))
            names << namesIn(child);
    }
    return names;
}

} // namespace

class tst_Accessibility : public QObject {
    Q_OBJECT

private slots:
    // Polls because windows may be deleted only once the event loop runs; the next test then
    // starts without windows left from this one.
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void mainWindowAndMenusNamed()
    {
        TestProgram p;
        QWidget* window = p.forms().get<frmMain>().window();
        QCOMPARE(unnamedIn(window), QStringList());
        const QStringList names = namesIn(QAccessible::queryAccessibleInterface(window));
        // Each text must occur at least once anywhere in the tree, and a failure prints the one
        // that is missing.
        for (const char* name : {"File", "New", "Picture-Based Screen Saver", "Text-Based Screen Saver", "About",
                                 "Future?", "Exit", "by:", "Marlo"})
            QVERIFY2(names.count(QString::fromLatin1(name)) >= 1, name);
    }

    void aboutScreenNamed()
    {
        TestProgram p;
        p.forms().get<frmMain>().mnuBltInScrSavers_Click();
        auto& about = p.forms().get<frmSBI>();
        QCOMPARE(unnamedIn(about.window()), QStringList());
    }

    void controlsNamedByCaptionOrNeighbour_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        // Expected names are the captions without access-key marks, but with their colons.
        QTest::newRow("label, access key dropped") << "Label1" << "Name:";
        QTest::newRow("text box, label to its left") << "Text1" << "Name:";
        QTest::newRow("drive list, its row's label behind a box") << "Drive1" << "Drive";
        QTest::newRow("pick list, label 120 twips lower") << "Combo1" << "Number Of Pictures:";
        QTest::newRow("pick list, next row's label") << "Combo2" << "Delay Interval (in seconds):";
        QTest::newRow("text box, label reaching into it") << "Text2" << "Pic 2:";
        QTest::newRow("text box, label above") << "Text3" << "What to say:";
        QTest::newRow("text box, name given by the form") << "Text4" << "Given by the form";
        QTest::newRow("frame") << "Frame1" << "Options:";
        QTest::newRow("colour swatch in a frame") << "lblFC" << "Font Color:";
        QTest::newRow("button in a frame") << "Command1" << "Change";
        QTest::newRow("text box in a frame") << "Text5" << "Font Size:";
        QTest::newRow("button, access key dropped") << "Command2" << "OK";
        QTest::newRow("option button, doubled ampersand") << "Option1" << "Right & Left";
        QTest::newRow("folder list") << "Dir1" << "Folders";
        QTest::newRow("file list") << "File1" << "Files";
        QTest::newRow("picture") << "Image1" << "Picture";
    }
    void controlsNamedByCaptionOrNeighbour()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        TestProgram p(false);
        // Declared after p, so it is destroyed before the test program whose boxes, pointer and
        // colors it was given.
        FormRegistry forms({p.boxes, p.pointer, p.colors});
        forms.add<frmLabelled>();
        forms.start<frmLabelled>();
        QWidget* window = forms.get<frmLabelled>().window();
        auto* widget = window->findChild<QWidget*>(control);
        QVERIFY(widget);
        // A pick list's interface reports its picked item instead, once there is one.
        QCOMPARE(widget->accessibleName(), name);
        // Run for every row, so the whole form is checked along with the one control.
        QCOMPARE(unnamedIn(window), QStringList());
        forms.unload(QString::fromLatin1(frmLabelled::Name));
    }

    // Its value is the drive it shows; its name stays its own whichever drive that is.
    void driveListNamedApartFromItsValue()
    {
        TestProgram p(false);
        FormRegistry forms({p.boxes, p.pointer, p.colors});
        forms.add<frmLabelled>();
        forms.start<frmLabelled>();
        auto* drive = forms.get<frmLabelled>().window()->findChild<DriveListBox*>("Drive1");
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(drive);
        QCOMPARE(list->role(), QAccessible::ComboBox);
        // The name must not follow the selection; the drive shown is reported as the value
        // instead.
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Drive"));
        QCOMPARE(list->text(QAccessible::Value), drive->currentText());
        // Without this, the comparison above would also pass with both texts empty.
        QVERIFY(!drive->currentText().isEmpty());
        // The one child is the list view that holds the entries, and indexOfChild has to lead back
        // to the same position.
        QCOMPARE(list->childCount(), 1);
        QCOMPARE(list->child(0)->object(), drive->view());
        QCOMPARE(list->indexOfChild(list->child(0)), 0);
        forms.unload(QString::fromLatin1(frmLabelled::Name));
    }

    void pickListLabelledByItsLabel()
    {
        TestProgram p(false);
        FormRegistry forms({p.boxes, p.pointer, p.colors});
        forms.add<frmLabelled>();
        forms.start<frmLabelled>();
        QWidget* window = forms.get<frmLabelled>().window();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->findChild<QWidget*>("Combo2"));
        // Screen readers can also follow a relation from a control to its label. Exactly one is
        // expected, although Combo2 slightly overlaps the row of Label2 too.
        const auto labels = list->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Delay Interval (in seconds):"));
        forms.unload(QString::fromLatin1(frmLabelled::Name));
    }
};

GLIMMERWICK_TEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
