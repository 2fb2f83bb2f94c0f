#pragma once
// A splitter inside a docking-bar frame. Its id links the group and splitter records of
// the frame's saved layout: 0 for a frame's root, otherwise unique among live splitters.

#include <QSplitter>

class CCDocBarSplitter : public QSplitter
{
    Q_OBJECT

public:
    CCDocBarSplitter(Qt::Orientation orientation, qint64 id, QWidget *parent = nullptr);
    ~CCDocBarSplitter() override;

    qint64 GetId() const { return m_nId; }

    // A fresh id for a splitter made while docking: neither 0 nor -1 nor the id of a
    // live splitter.
    static qint32 NewId();

private:
    qint64 m_nId = 0;
};
