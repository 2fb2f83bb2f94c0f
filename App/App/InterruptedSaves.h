#pragma once
// At start: saves that did not finish (the program ended while it wrote a file in
// place) left a copy of the file's earlier bytes; the user is offered to put it back.

class QWidget;

class CInterruptedSaves
{
public:
    // Copies whose file holds its old or its new bytes go without a word; for any other
    // the user chooses: Yes writes the copy back, No keeps the file as it is and sets the
    // copy aside in the copy folder.
    static void Offer(QWidget *parent);
};
