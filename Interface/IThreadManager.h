/*
 * Ties a job to the thread that runs it: CreateThread takes an IThread and returns the IThreadCtrl
 * that starts it, stops it and leads back to the job.
 */
#pragma once
// Jobs that must not block the GUI thread run on threads the thread manager creates.

#include "Lib/Exceptions.h"

#include <string>

class QThread;

namespace TE {
namespace SDK {

class IThread : public TE::Base::IBase
{
public:
    virtual void Release() = 0;
    virtual void Run() = 0;
    virtual void OnEnd() = 0;
    virtual int GetState() = 0;
    virtual std::wstring GetName() = 0;
};

class IThreadCtrl
{
public:
    int m_nValid = TE::Base::IBase::Alive;

    virtual void Start() = 0;
    virtual void Terminate() = 0;
    virtual void Reserved() {}
    virtual void RequestStop() = 0;
    virtual bool IsStopRequested() = 0;
    virtual IThread *GetJob() = 0;
    virtual QThread *GetThread() = 0;

protected:
    // This base destructor runs last, so m_nValid still reads Alive while a derived class is being
    // destroyed.
    virtual ~IThreadCtrl() { m_nValid = TE::Base::IBase::Dead; }
};

class IThreadManager
{
public:
    int m_nValid = TE::Base::IBase::Alive;

    virtual IThreadCtrl *CreateThread(IThread *job, bool releaseJob) = 0;
    // Takes the job, not the control CreateThread returned.
    virtual void RemoveThread(IThread *job) = 0;

protected:
    virtual ~IThreadManager() { m_nValid = TE::Base::IBase::Dead; }
};

} // namespace SDK
} // namespace TE
